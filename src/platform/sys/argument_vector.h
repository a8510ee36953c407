// A program and its arguments as the null-ended array of C strings that exec and posix_spawn take,
// the program first, each text in the file system's encoding. The strings live as long as the
// vector does; it is made before a fork, so that the child between fork and exec only reads it.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <vector>

namespace tx {

class ArgumentVector {
public:
    ArgumentVector(const QString& program, const QStringList& arguments)
    {
        texts_.push_back(QFile::encodeName(program));
        for (const QString& a : arguments)
            texts_.push_back(QFile::encodeName(a));
        for (QByteArray& t : texts_)
            pointers_.push_back(t.data());
        pointers_.push_back(nullptr);
    }
    ArgumentVector(const ArgumentVector&) = delete;
    ArgumentVector& operator=(const ArgumentVector&) = delete;

    // argv: the program's name first, a null pointer last.
    char* const* data() const { return pointers_.data(); }
    const char* program() const { return pointers_.front(); }

private:
    std::vector<QByteArray> texts_;
    std::vector<char*> pointers_;
};

} // namespace tx
