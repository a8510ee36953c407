/*
 * Opens a regular file with FFmpeg's I/O, lets libavformat guess the container from its contents
 * and turns the demuxer found into a verdict; each early return leaves it at unknown.
 */
#include "media/container_check.h"

#include "platform/media/ffmpeg_support.h"

#include <QFileInfo>

extern "C" {
#include <libavformat/avformat.h>
}

namespace tx::ContainerCheck {

Result check(const QString& path)
{
    Result out;
    // A FIFO or a device is never opened: the probe would wait on it.
    if (!QFileInfo(path).isFile())
        return out;
    const QByteArray url = "file:" + QFileInfo(path).absoluteFilePath().toUtf8();
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVIOContext* io = nullptr;
    const int opened = avio_open2(&io, url.constData(), AVIO_FLAG_READ, nullptr, &options);
    // avio_open2() leaves unused options in the dictionary, so it is freed before the result is
    // tested.
    av_dict_free(&options);
    if (opened < 0)
        return out;
    const AVInputFormat* format = nullptr;
    const int probed = av_probe_input_buffer2(io, &format, url.constData(), nullptr, 0, 0);
    // Closed on both outcomes; format points to FFmpeg's static data and stays valid.
    avio_closep(&io);
    if (probed < 0 || !format)
        return out;
    out.demuxer = QString::fromLatin1(format->name);
    out.verdict = ff::refusedDemuxer(format->name) ? Verdict::refused : Verdict::allowed;
    return out;
}

QString refusedReason()
{
    return QStringLiteral("it is a playlist or a list of other files, which can't be imported.");
}

} // namespace tx::ContainerCheck
