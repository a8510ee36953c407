// An error that reaches a caller of the media layer: a domain, a code and a sentence for the user.
#pragma once

#include <QString>

namespace tx {

struct MediaError {
    QString domain;
    int code = 0;
    QString message; // shown to the user as it is

    // Errors of the media layer itself.
    static inline const QString kDomain = QStringLiteral("TavrixMedia");
    enum Code {
        fileNotFound = 1, // no regular local file at the path
        unreadable = 2, // the file cannot be opened or parsed
        noDecoder = 3, // a stream's codec is not supported
        decodeFailed = 4, // damaged data
        encoderMissing = 5, // an export encoder is not available
        writeFailed = 6, // the output cannot be written
        invalidArgument = 7,
        tooLarge = 8, // a picture over kMaxPixels
        processingFailed = 9, // an audio lane's processing made sound that cannot be used
    };
    // Pictures and video frames larger than this are refused rather than decoded: one frame of
    // 100 megapixels already takes 400 MB as BGRA.
    static constexpr long long kMaxPixels = 100'000'000;
    static MediaError make(int code, const QString& message) { return {kDomain, code, message}; }
};

} // namespace tx
