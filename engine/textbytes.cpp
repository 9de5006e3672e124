/*
 * Turns UTF-16 text into bytes and back without loss, even where a surrogate lacks its partner.
 * The encoder joins a proper pair into one four-byte form and the decoder refuses the pair's other
 * spelling, so a text has exactly one byte form.
 */
#include "textbytes.h"

#include <QChar>

namespace qelvo {

QByteArray textToBytes(const QString& text)
{
    QByteArray bytes;
    // Three bytes per UTF-16 unit is the most needed, as a pair takes four for its two units.
    bytes.reserve(text.size() * 3);
    const int n = int(text.size());
    for (int i = 0; i < n; ++i) {
        char32_t c = text[i].unicode();
        // A high surrogate at the end, or before anything but a low one, stays as it is and takes
        // the three-byte branch: D800 becomes ED A0 80.
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode()))
            c = QChar::surrogateToUcs4(char16_t(c), text[++i].unicode());
        if (c < 0x80) {
            bytes += char(c);
        } else if (c < 0x800) {
            bytes += char(0xC0 | (c >> 6));
            bytes += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            bytes += char(0xE0 | (c >> 12));
            bytes += char(0x80 | ((c >> 6) & 0x3F));
            bytes += char(0x80 | (c & 0x3F));
        } else {
            bytes += char(0xF0 | (c >> 18));
            bytes += char(0x80 | ((c >> 12) & 0x3F));
            bytes += char(0x80 | ((c >> 6) & 0x3F));
            bytes += char(0x80 | (c & 0x3F));
        }
    }
    return bytes;
}

std::optional<QString> textFromBytes(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    const int n = int(bytes.size());
    bool afterLoneHigh = false;
    for (int i = 0; i < n;) {
        const auto lead = uchar(bytes[i]);
        int length = 0;
        char32_t c = 0;
        char32_t least = 0;
        if (lead < 0x80) {
            length = 1;
            c = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            c = lead & 0x1F;
            least = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            c = lead & 0x0F;
            least = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            c = lead & 0x07;
            least = 0x10000;
        } else {
            // A continuation byte cannot lead, C0 and C1 could only start overlong forms, and F5
            // upwards lies past 10FFFF.
            return std::nullopt;
        }
        // Must precede the loop below, which reads the bytes after the lead.
        if (i + length > n)
            return std::nullopt;
        for (int k = 1; k < length; ++k) {
            const auto next = uchar(bytes[i + k]);
            if ((next & 0xC0) != 0x80)
                return std::nullopt;
            c = (c << 6) | (next & 0x3F);
        }
        // E0 80 80 decodes to 0, below its least value of 800 hex, and is refused as overlong.
        if (c < least || c > 0x10FFFF)
            return std::nullopt;
        i += length;
        // ED A0 BD ED B8 80 stops here, since the encoder writes that pair as F0 9F 98 80.
        if (QChar::isLowSurrogate(c) && afterLoneHigh)
            return std::nullopt;
        afterLoneHigh = QChar::isHighSurrogate(c);
        if (c >= 0x10000) {
            text += QChar(QChar::highSurrogate(c));
            text += QChar(QChar::lowSurrogate(c));
        } else {
            text += QChar(char16_t(c));
        }
    }
    return text;
}

} // namespace qelvo
