// The movie of a project built for grabbing cover frames: the export build of the composition, so
// that a frame shows the edited picture with every layer and effect. Grabbers are made per use (a
// grabber serves one thread at a time); the movie itself is shared read-only. Any thread.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>

namespace tx {

struct BuiltComposition;
struct Project;

class CoverMovie {
public:
    // The picture at a timeline second, its longer side at most maxSide; null when none.
    using Grab = std::function<QImage(double seconds)>;

    // A movie from a grab factory: tests make one from generated pictures.
    CoverMovie(QSize renderSize, std::function<Grab(int maxSide)> grabbers);
    // None, with the reason in *error, when the project cannot be built.
    static std::shared_ptr<CoverMovie> build(const Project& project, QString* error);

    QSize renderSize() const { return renderSize_; }
    Grab grabber(int maxSide) const { return grabbers_(maxSide); }

private:
    QSize renderSize_;
    std::function<Grab(int)> grabbers_;
};

} // namespace tx
