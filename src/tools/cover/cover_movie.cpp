/*
 * Turns a project into a source of cover frames. build() makes the composition once and wraps it
 * in a factory; each grabber made from it has an image generator of its own, while the built
 * composition is shared and const.
 */
#include "tools/cover/cover_movie.h"

#include "model/project.h"
#include "platform/media/image_generator.h"
#include "platform/media/media_time.h"
#include "render/builder.h"

#include <cmath>

namespace tx {

CoverMovie::CoverMovie(QSize renderSize, std::function<Grab(int)> grabbers)
    : renderSize_(renderSize)
    , grabbers_(std::move(grabbers))
{
}

std::shared_ptr<CoverMovie> CoverMovie::build(const Project& project, QString* error)
{
    std::optional<BuiltComposition> built = Builder::build(project, true, {}, error);
    if (!built)
        return nullptr;
    auto shared = std::make_shared<const BuiltComposition>(std::move(*built));
    const QSize size = shared->videoComposition.renderSize;
    return std::make_shared<CoverMovie>(size, [shared](int maxSide) -> Grab {
        auto generator = std::make_shared<ImageGenerator>(shared->composition);
        generator->setVideoComposition(shared->videoComposition);
        // A square limit bounds the longer side, whichever way the movie is turned.
        generator->setMaximumSize(QSize(maxSide, maxSide));
        // Seconds round to the nearest tick: 1.001 s gives 600.6, so tick 601.
        return [generator](double seconds) {
            // Times at the media timescale of 600 ticks a second.
            return generator->copyImage(MediaTime(std::llround(seconds * 600), 600));
        };
    });
}

} // namespace tx
