#include "editor/timing_signature.h"

#include "model/project.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace tx {

namespace {

QString uuidText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

QString signatureNumber(double value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");

    // Shortest round-trip digits and decimal exponent, then laid out: plain decimal for exponents
    // from -4 to 15, scientific beyond.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    std::string sign;
    if (!sci.empty() && sci[0] == '-') {
        sign = "-";
        sci.erase(0, 1);
    }
    const auto ePos = sci.find('e');
    std::string mantissa = sci.substr(0, ePos);
    const int exponent = std::atoi(sci.c_str() + ePos + 1);
    std::string digits;
    for (char c : mantissa)
        if (c != '.')
            digits.push_back(c);

    std::string out;
    if (exponent >= -4 && exponent < 16) {
        if (exponent < 0) {
            out = "0." + std::string(std::size_t(-exponent - 1), '0') + digits;
        } else {
            const std::size_t intLen = std::size_t(exponent) + 1;
            if (digits.size() <= intLen)
                out = digits + std::string(intLen - digits.size(), '0') + ".0";
            else
                out = digits.substr(0, intLen) + "." + digits.substr(intLen);
        }
    } else {
        out = digits.substr(0, 1);
        if (digits.size() > 1)
            out += "." + digits.substr(1);
        char exp[16];
        std::snprintf(exp, sizeof exp, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        out += exp;
    }
    return QString::fromLatin1(sign + out);
}

QString timingSignature(const Project& project)
{
    QString s;
    s.reserve(64 + 160 * project.tracks.size());
    s += QString::number(project.settings.width) + u'x' + QString::number(project.settings.height) + u'@'
        + QString::number(project.settings.fps) + u'|';
    for (const Track& track : project.tracks) {
        s += uuidText(track.id) + rawValue(track.kind) + u':';
        for (const Clip& clip : track.clips) {
            s += uuidText(clip.id);
            s += signatureNumber(clip.start);
            s += signatureNumber(clip.inPoint);
            s += signatureNumber(clip.duration);
            if (clip.mediaID)
                s += uuidText(*clip.mediaID);
            s += signatureNumber(clip.transitionIn ? clip.transitionIn->duration : 0.0);
            s += signatureNumber(clip.speed);
            if (clip.speedCurve) {
                bool first = true;
                for (const SpeedPoint& p : *clip.speedCurve) {
                    if (!first)
                        s += u',';
                    first = false;
                    s += signatureNumber(p.x) + u':' + signatureNumber(p.s);
                }
            }
            s += clip.keepPitch.value_or(true) ? QStringLiteral("true") : QStringLiteral("false");
            s += u';';
        }
    }
    return s;
}

} // namespace tx
