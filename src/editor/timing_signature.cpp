/*
 * Builds a signature of a project's timing that can be compared without making its text. of()
 * stores a header string and, for each track, a name string and the shared clip list; operator==
 * compares these directly, while text() writes the same parts out in order. appendClips and
 * sameTiming must cover the same fields by the same rules, or equal signatures and equal texts
 * would no longer mean the same. A field added to one has to be added to the other.
 */
#include "editor/timing_signature.h"

#include "model/project.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace tx {

namespace {

// Upper-case 8-4-4-4-12 hexadecimal digits, as QUuid::toString(WithoutBraces).toUpper() writes.
void appendUuid(std::string& out, const QUuid& id)
{
    static const char digits[] = "0123456789ABCDEF";
    // 32 digits and 4 hyphens fill the array exactly; there is no terminating zero, so the append
    // below passes the size.
    char text[36];
    int n = 0;
    // Writes the most significant digit first and keeps leading zeros, so the value 0x1F with a
    // count of 4 gives 001F.
    const auto hex = [&](std::uint64_t value, int count) {
        for (int i = count - 1; i >= 0; --i)
            text[n++] = digits[(value >> (4 * i)) & 0xF];
    };
    hex(id.data1, 8);
    text[n++] = '-';
    hex(id.data2, 4);
    text[n++] = '-';
    hex(id.data3, 4);
    text[n++] = '-';
    hex(id.data4[0], 2);
    hex(id.data4[1], 2);
    text[n++] = '-';
    for (int i = 2; i < 8; ++i)
        hex(id.data4[i], 2);
    out.append(text, sizeof text);
}

// Shortest round-trip digits and decimal exponent, then laid out: plain decimal for exponents from
// -4 to 15, scientific beyond. Written without making a string of each number: a signature holds
// several numbers per clip and is made after every edit.
void appendNumber(std::string& out, double value)
{
    if (std::isnan(value)) {
        out += "nan";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-inf" : "inf";
        return;
    }
    char buf[64];
    // Without a precision to_chars writes the fewest digits that read back to the same double,
    // 1500 as 1.5e+03. The digits (15) and the exponent (3) are then taken apart and laid out
    // anew.
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const char* p = buf;
    if (*p == '-') {
        out += '-';
        ++p;
    }
    const char* end = res.ptr;
    const char* e = std::find(p, end, 'e');
    int exponent = 0;
    // from_chars accepts a minus sign but no plus, so a '+' after the e is stepped over.
    std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), end, exponent);
    char digits[32];
    int count = 0;
    for (const char* c = p; c < e; ++c)
        if (*c != '.')
            digits[count++] = *c;

    if (exponent >= -4 && exponent < 16) {
        if (exponent < 0) {
            out += "0.";
            // 0.00012 has the digits 12 and the exponent -4: three zeros follow the point, then
            // the digits.
            out.append(std::size_t(-exponent - 1), '0');
            out.append(digits, std::size_t(count));
        } else {
            // The number of digits before the point. 1500 has the digits 15 and needs four, so two
            // zeros are filled in and ".0" is added; 12.5 has the digits 125 and needs two, so the
            // point goes after the 12. Zero comes out as 0.0.
            const int intLen = exponent + 1;
            if (count <= intLen) {
                out.append(digits, std::size_t(count));
                out.append(std::size_t(intLen - count), '0');
                out += ".0";
            } else {
                out.append(digits, std::size_t(intLen));
                out += '.';
                out.append(digits + intLen, std::size_t(count - intLen));
            }
        }
    } else {
        out += digits[0];
        if (count > 1) {
            out += '.';
            out.append(digits + 1, std::size_t(count - 1));
        }
        char exp[16];
        // The exponent has its sign and at least two digits, as in 1e-05 and 1e+16.
        std::snprintf(exp, sizeof exp, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        out += exp;
    }
}

} // namespace

QString signatureNumber(double value)
{
    std::string out;
    appendNumber(out, value);
    return QString::fromLatin1(out);
}

namespace {

void appendClips(std::string& s, const QList<Clip>& clips)
{
    for (const Clip& clip : clips) {
        appendUuid(s, clip.id);
        appendNumber(s, clip.start);
        appendNumber(s, clip.inPoint);
        appendNumber(s, clip.duration);
        if (clip.mediaID)
            appendUuid(s, *clip.mediaID);
        // A missing transition is written as length 0.0, and further down a missing pitch choice
        // as true, so a clip that spells out the default gives the same text as one that leaves it
        // out.
        appendNumber(s, clip.transitionIn ? clip.transitionIn->duration : 0.0);
        appendNumber(s, clip.speed);
        if (clip.speedCurve) {
            bool first = true;
            for (const SpeedPoint& p : *clip.speedCurve) {
                if (!first)
                    s += ',';
                first = false;
                appendNumber(s, p.x);
                s += ':';
                appendNumber(s, p.s);
            }
        }
        s += clip.keepPitch.value_or(true) ? "true" : "false";
        s += ';';
    }
}

// Equal as their texts are: the same shortest digits, so −0 differs from 0 and every NaN is "nan".
bool sameNumber(double a, double b)
{
    return (a == b && std::signbit(a) == std::signbit(b)) || (std::isnan(a) && std::isnan(b));
}

bool sameTiming(const Clip& a, const Clip& b)
{
    const auto transition = [](const Clip& c) { return c.transitionIn ? c.transitionIn->duration : 0.0; };
    if (a.id != b.id || !sameNumber(a.start, b.start) || !sameNumber(a.inPoint, b.inPoint)
        || !sameNumber(a.duration, b.duration) || a.mediaID != b.mediaID
        || !sameNumber(transition(a), transition(b)) || !sameNumber(a.speed, b.speed)
        || a.keepPitch.value_or(true) != b.keepPitch.value_or(true))
        return false;
    // An absent speed curve and an empty one both add nothing to the text, so they compare as
    // equal here too.
    const QList<SpeedPoint> none;
    const QList<SpeedPoint>& pa = a.speedCurve ? *a.speedCurve : none;
    const QList<SpeedPoint>& pb = b.speedCurve ? *b.speedCurve : none;
    return std::equal(
        pa.begin(), pa.end(), pb.begin(), pb.end(), [](const SpeedPoint& x, const SpeedPoint& y) {
            return sameNumber(x.x, y.x) && sameNumber(x.s, y.s);
        });
}

bool sameClips(const QList<Clip>& a, const QList<Clip>& b)
{
    // Equal sizes are also what allows the std::equal below to go without an end for b.
    if (a.size() != b.size())
        return false;
    // Lists on the same storage hold the same clips. This is the quick way out for tracks that an
    // edit did not touch.
    if (a.constData() == b.constData())
        return true;
    return std::equal(a.begin(), a.end(), b.begin(), sameTiming);
}

} // namespace

TimingSignature TimingSignature::of(const Project& project)
{
    TimingSignature sig;
    // For example 1920x1080@30| for a full HD project at 30 frames per second.
    sig.head_ = std::to_string(project.settings.width) + 'x' + std::to_string(project.settings.height) + '@'
        + std::to_string(project.settings.fps) + '|';
    sig.tracks_.reserve(std::size_t(project.tracks.size()));
    for (const Track& track : project.tracks) {
        Piece t;
        appendUuid(t.name, track.id);
        t.name += rawValue(track.kind).toStdString();
        t.name += ':';
        // Copying a QList only shares its storage. A later change to the project's list detaches
        // that list, so this snapshot keeps the old clips, and because it still holds the storage,
        // an equal address in sameClips cannot come from reused memory.
        t.clips = track.clips;
        sig.tracks_.push_back(std::move(t));
    }
    return sig;
}

bool TimingSignature::operator==(const TimingSignature& other) const
{
    if (head_ != other.head_ || tracks_.size() != other.tracks_.size())
        return false;
    // Position counts: the same tracks in another order make a different signature, just as their
    // text would differ.
    for (std::size_t i = 0; i < tracks_.size(); ++i) {
        const Piece& a = tracks_[i];
        const Piece& b = other.tracks_[i];
        if (a.name != b.name || !sameClips(a.clips, b.clips))
            return false;
    }
    return true;
}

QString TimingSignature::text() const
{
    std::string s = head_;
    for (const Piece& t : tracks_) {
        s += t.name;
        appendClips(s, t.clips);
    }
    return QString::fromLatin1(s);
}

QString timingSignature(const Project& project)
{
    return TimingSignature::of(project).text();
}

} // namespace tx
