// The readers of what Tiled saves (see tiled_read.h).
#include "tiled_read.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace tiled {

// Builds the message as "file:line: what", or "file: what" when line is 0 or below. For example
// ("map.tmx", 12, "x") throws "map.tmx:12: x". Callers with no useful line, such as the PNG and
// file readers, pass 0.
void refuse(const std::string& file, int line, const std::string& what) {
    throw Refusal{file + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + what};
}

namespace {

// A level's map holds some 5000 cells and a few dozen other things: these bounds leave room for any map
// Tiled saves and keep a hostile file to a few megabytes of memory.
constexpr int max_depth = 64;                   // nesting of elements, arrays and objects
// A TMX map in the one-element-per-cell layer format needs about 5000 elements, so 65536 leaves a
// wide margin.
constexpr std::size_t max_nodes = 1u << 16;     // XML elements (the oldest layer format has one a cell)
constexpr std::size_t max_values = 1u << 17;    // JSON values

// Appends code point c as one to four UTF-8 bytes. For example 0xE9 takes the second branch:
// 0xC0|(0xE9>>6) = 0xC3, then 0x80|(0xE9&63) = 0xA9.
void put_utf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 63));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 63));
        out += char(0x80 | (c & 63));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 63));
        out += char(0x80 | ((c >> 6) & 63));
        out += char(0x80 | (c & 63));
    }
}

// ----- XML ----------------------------------------------------------------------------------------------
struct XmlReader {
    // The text and file name are held by reference, so the reader must not outlive the strings
    // passed to it; parse_xml keeps both alive for the whole parse.
    const std::string& s;
    const std::string& file;
    // Byte offset of the next unread character; every method advances it and none moves it back.
    std::size_t at = 0;
    // One-based line of `at`, kept current by step() so that refusals and XmlNode::line name the
    // right line.
    int line = 1;
    // Elements begun so far across the whole document, checked against max_nodes.
    std::size_t nodes = 0;

    // Never returns: refuse always throws, so callers can go on as if the check had passed.
    [[noreturn]] void bad(const std::string& what) { refuse(file, line, what); }
    // Tests whether the literal p starts at `at` without moving. compare clips at the end of the
    // text, so a short tail simply does not match.
    bool starts(const char* p) const { return s.compare(at, std::strlen(p), p) == 0; }
    // Advances up to n characters, counting the newlines it passes; it stops at the end of the
    // text instead of running past it.
    void step(std::size_t n = 1) {
        for (std::size_t i = 0; i < n && at < s.size(); ++i, ++at)
            if (s[at] == '\n') ++line;
    }
    void skip_space() {
        while (at < s.size() && (s[at] == ' ' || s[at] == '\t' || s[at] == '\r' || s[at] == '\n')) step();
    }
    // Moves just past the next occurrence of `end`, newlines counted, or refuses with "unclosed
    // <what>" when there is none.
    void skip_past(const char* end, const char* what) {
        const std::size_t e = s.find(end, at);
        if (e == std::string::npos) bad(std::string("unclosed ") + what);
        step(e + std::strlen(end) - at);
    }
    // Bytes of 0x80 and above are accepted, so UTF-8 names pass without being decoded.
    static bool name_char(char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == ':' || c == '.' ||
               (static_cast<unsigned char>(c) >= 0x80);
    }
    // Advances `at` directly instead of through step(), which is fine because name characters
    // never include a newline. An empty name is refused.
    std::string name() {
        const std::size_t from = at;
        while (at < s.size() && name_char(s[at])) ++at;
        if (at == from) bad("a name is missing");
        return s.substr(from, at - from);
    }
    // Character data up to `stop`, entities resolved.
    std::string chars(char stop) {
        std::string out;
        // With stop '<' this reads element text; with a quote character it reads an attribute
        // value, and a bare '<' there is refused.
        while (at < s.size() && s[at] != stop) {
            if (stop != '<' && s[at] == '<') bad("'<' inside an attribute");
            if (s[at] != '&') {
                out += s[at];
                step();
                continue;
            }
            // An entity runs from '&' to the next ';'. Anything longer than 10 characters, or with
            // no ';' at all, is refused rather than searched further.
            const std::size_t semi = s.find(';', at);
            if (semi == std::string::npos || semi - at > 10) bad("a broken entity");
            const std::string e = s.substr(at + 1, semi - at - 1);
            if (e == "lt") out += '<';
            else if (e == "gt") out += '>';
            else if (e == "amp") out += '&';
            else if (e == "quot") out += '"';
            else if (e == "apos") out += '\'';
            else if (e.size() > 1 && e[0] == '#') {
                // "#x41" is read as hex digits "41" and "#65" as decimal "65"; both give 'A'. The
                // digit check comes first so that stoul never sees stray characters.
                const bool hex = e[1] == 'x';
                const std::string digits = e.substr(hex ? 2 : 1);
                if (digits.empty() || digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") != std::string::npos)
                    bad("a broken entity");
                const unsigned long v = std::stoul(digits, nullptr, hex ? 16 : 10);
                // Zero and values above the last Unicode code point are refused. This also stops
                // an overlong digit string from reaching put_utf8.
                if (v == 0 || v > 0x10FFFF) bad("a broken entity");
                put_utf8(out, static_cast<uint32_t>(v));
            } else {
                bad("an unknown entity &" + e + ";");
            }
            // Steps over the whole entity, including the ';', only after it has been resolved.
            step(semi + 1 - at);
        }
        return out;
    }
    // Comments, processing instructions and the document type, between elements.
    void skip_misc() {
        // Loops because comments, processing instructions and a document type may come in any
        // order and any number.
        for (;;) {
            skip_space();
            if (starts("<!--")) skip_past("-->", "comment");
            else if (starts("<?")) skip_past("?>", "processing instruction");
            else if (starts("<!DOCTYPE")) skip_past(">", "document type");
            else return;
        }
    }
    // Recursive descent: reads one element with its attributes, text and children, and leaves `at`
    // just after its closing tag. depth bounds the recursion, and nodes bounds the total across
    // all calls.
    XmlNode element(int depth) {
        if (depth > max_depth) bad("elements nested too deep");
        if (++nodes > max_nodes) bad("too many elements");
        if (at >= s.size() || s[at] != '<') bad("an element is expected");
        XmlNode n;
        // The line of the '<', recorded before any attribute can move to a later line.
        n.line = line;
        step();
        n.name = name();
        for (;;) {
            skip_space();
            if (at >= s.size()) bad("<" + n.name + "> is not closed");
            // A self-closing element returns with no text and no children.
            if (starts("/>")) {
                step(2);
                return n;
            }
            if (s[at] == '>') {
                step();
                break;
            }
            // Attributes may be quoted with either quote mark; chars(q) stops at the matching one,
            // so the other may appear inside the value.
            std::string key = name();
            skip_space();
            if (at >= s.size() || s[at] != '=') bad("attribute " + key + " of <" + n.name + "> has no value");
            step();
            skip_space();
            if (at >= s.size() || (s[at] != '"' && s[at] != '\'')) bad("attribute " + key + " is not quoted");
            const char q = s[at];
            step();
            std::string value = chars(q);
            if (at >= s.size()) bad("attribute " + key + " is not closed");
            step();
            // A duplicate attribute name is refused, which lets attr() return the first match
            // without any ambiguity.
            for (const auto& a : n.attrs)
                if (a.first == key) bad("attribute " + key + " twice in <" + n.name + ">");
            n.attrs.emplace_back(std::move(key), std::move(value));
        }
        for (;;) {
            // Text from every stretch between children, CDATA included, is joined into one string,
            // so "a<b/>c" gives the text "ac".
            n.text += chars('<');
            if (at >= s.size()) bad("<" + n.name + "> is not closed");
            // The closing name must match exactly: for example <layer> closed by </data> is
            // refused.
            if (starts("</")) {
                step(2);
                if (name() != n.name) bad("</...> does not close <" + n.name + ">");
                skip_space();
                if (at >= s.size() || s[at] != '>') bad("a broken closing tag");
                step();
                return n;
            }
            if (starts("<!--")) skip_past("-->", "comment");
            else if (starts("<?")) skip_past("?>", "processing instruction");
            else if (starts("<![CDATA[")) {
                // 9 is the length of "<![CDATA[" and 3 that of "]]>". The content is copied raw,
                // with no entity resolution.
                const std::size_t e = s.find("]]>", at);
                if (e == std::string::npos) bad("unclosed CDATA");
                n.text += s.substr(at + 9, e - at - 9);
                step(e + 3 - at);
            } else {
                // Any other '<' starts a child element, which is read one level deeper.
                n.kids.push_back(element(depth + 1));
            }
        }
    }
};

// ----- JSON ---------------------------------------------------------------------------------------------
struct JsonReader {
    const std::string& s;
    const std::string& file;
    std::size_t at = 0;
    int line = 1;
    // Values begun so far, containers included, checked against max_values.
    std::size_t nodes = 0;

    [[noreturn]] void bad(const std::string& what) { refuse(file, line, what); }
    void skip_space() {
        while (at < s.size() && (s[at] == ' ' || s[at] == '\t' || s[at] == '\r' || s[at] == '\n')) {
            if (s[at] == '\n') ++line;
            ++at;
        }
    }
    // After an object's member or an array's item: true at its closing mark, false at a comma.
    bool closed_after_item(char close) {
        // A missing comma or closing mark is refused, which also rejects a trailing comma followed
        // by nothing.
        skip_space();
        if (at < s.size() && s[at] == ',') {
            ++at;
            return false;
        }
        if (at < s.size() && s[at] == close) {
            ++at;
            return true;
        }
        bad(std::string("',' or '") + close + "' is expected");
    }
    // Matches the literal word only, so "tru" or "nul" is refused. Text after a correct word, as
    // in "truex", is caught by the caller's next check.
    void expect(const char* word) {
        const std::size_t n = std::strlen(word);
        if (s.compare(at, n, word) != 0) bad("not JSON here");
        at += n;
    }
    unsigned hex4() {
        // Checks that four characters remain before reading them, so s[at++] cannot go past the
        // end.
        if (s.size() - at < 4) bad("a broken \\u escape");
        unsigned v = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = s[at++];
            v <<= 4;
            if (c >= '0' && c <= '9') v |= unsigned(c - '0');
            else if (c >= 'a' && c <= 'f') v |= unsigned(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') v |= unsigned(c - 'A' + 10);
            else bad("a broken \\u escape");
        }
        return v;
    }
    // Called with `at` on the opening quote and returns with `at` just past the closing quote. Raw
    // bytes, UTF-8 included, are copied as they are.
    std::string string() {
        ++at;  // the opening quote
        std::string out;
        for (;;) {
            if (at >= s.size()) bad("a string is not closed");
            const char c = s[at++];
            if (c == '"') return out;
            // Unescaped control characters, raw newlines among them, are refused, so `line` needs
            // no update inside strings.
            if (static_cast<unsigned char>(c) < 0x20) bad("a control character in a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at >= s.size()) bad("a string is not closed");
            const char e = s[at++];
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    uint32_t v = hex4();
                    if (v >= 0xD800 && v < 0xDC00 && s.compare(at, 2, "\\u") == 0) {
                        at += 2;
                        const unsigned lo = hex4();
                        if (lo < 0xDC00 || lo > 0xDFFF) bad("a broken \\u escape");
                        v = 0x10000 + ((v - 0xD800) << 10) + (lo - 0xDC00);
                    }
                    put_utf8(out, v);
                    break;
                }
                default: bad("an unknown escape in a string");
            }
        }
    }
    // Recursive descent over one value, dispatched on its first character. depth limits nesting;
    // nodes limits the values in the whole document.
    Json value(int depth) {
        if (depth > max_depth) bad("arrays or objects nested too deep");
        if (++nodes > max_values) bad("too many values");
        skip_space();
        if (at >= s.size()) bad("the file ends early");
        Json v;
        // Records the line where the value starts, after leading space has been skipped.
        v.line = line;
        const char c = s[at];
        if (c == '{') {
            v.kind = Json::Object;
            ++at;
            skip_space();
            // The empty object is handled before the loop, because the loop expects a key first.
            if (at < s.size() && s[at] == '}') {
                ++at;
                return v;
            }
            for (;;) {
                skip_space();
                if (at >= s.size() || s[at] != '"') bad("an object key is expected");
                std::string key = string();
                skip_space();
                if (at >= s.size() || s[at] != ':') bad("':' is expected after \"" + key + "\"");
                ++at;
                Json member = value(depth + 1);
                // A repeated key is refused, so get()'s first match is the only match. Checking
                // with a linear scan costs more on objects with many keys.
                for (const std::string& k : v.keys)
                    if (k == key) bad("key \"" + key + "\" twice in one object");
                v.keys.push_back(std::move(key));
                v.values.push_back(std::move(member));
                if (closed_after_item('}')) return v;
            }
        }
        if (c == '[') {
            v.kind = Json::Array;
            ++at;
            skip_space();
            if (at < s.size() && s[at] == ']') {
                ++at;
                return v;
            }
            for (;;) {
                v.items.push_back(value(depth + 1));
                if (closed_after_item(']')) return v;
            }
        }
        if (c == '"') {
            v.kind = Json::String;
            v.str = string();
            return v;
        }
        if (c == 't' || c == 'f') {
            v.kind = Json::Bool;
            v.boolean = c == 't';
            expect(c == 't' ? "true" : "false");
            return v;
        }
        // null leaves v at its defaults: kind Null with empty containers.
        if (c == 'n') {
            expect("null");
            return v;
        }
        // a number: -?digits(.digits)?([eE][+-]?digits)?
        const std::size_t from = at;
        // Any other first character falls through to the number grammar, and digits() refuses it
        // when no digit follows.
        if (s[at] == '-') ++at;
        // Reads one run of digits and refuses an empty run. This is how "-", "1." and "1e" are
        // rejected.
        auto digits = [&] {
            const std::size_t d = at;
            while (at < s.size() && s[at] >= '0' && s[at] <= '9') ++at;
            if (at == d) bad("not JSON here");
        };
        digits();
        if (at < s.size() && s[at] == '.') {
            ++at;
            digits();
        }
        if (at < s.size() && (s[at] == 'e' || s[at] == 'E')) {
            ++at;
            if (at < s.size() && (s[at] == '+' || s[at] == '-')) ++at;
            digits();
        }
        // Numbers longer than 40 characters are refused before being copied for strtod.
        if (at - from > 40) bad("a number too long");
        v.kind = Json::Number;
        // The grammar above has already validated the characters, so strtod reads them in full.
        v.number = std::strtod(s.substr(from, at - from).c_str(), nullptr);
        return v;
    }
};

// ----- PNG ----------------------------------------------------------------------------------------------
uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// The PNG Paeth predictor: it picks whichever of left, up or upper-left is closest to a + b − c.
// For example a=10, b=20, c=15 gives p=15 and distances 5, 5 and 0, so c (15) is chosen.
uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

}  // namespace

// Linear search over the attributes in document order; nullptr when the key is absent.
const std::string* XmlNode::attr(const std::string& key) const {
    for (const auto& a : attrs)
        if (a.first == key) return &a.second;
    return nullptr;
}

XmlNode parse_xml(const std::string& text, const std::string& file) {
    XmlReader r{text, file};
    // A leading three-byte mark is skipped by setting `at` directly; the line count stays at 1.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) r.at = 3;
    r.skip_misc();
    XmlNode root = r.element(0);
    r.skip_misc();
    // Only space, comments and processing instructions may follow the root element; anything else,
    // such as a second root, is refused.
    if (r.at != text.size()) r.bad("more after the document's end");
    return root;
}

// Linear search over the keys, in step with `values`; nullptr when the key is absent or the value
// is not an object, since keys is then empty.
const Json* Json::get(const std::string& key) const {
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == key) return &values[i];
    return nullptr;
}

Json parse_json(const std::string& text, const std::string& file) {
    JsonReader r{text, file};
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) r.at = 3;
    Json v = r.value(0);
    r.skip_space();
    if (r.at != text.size()) r.bad("more after the document's end");
    return v;
}

// Every 3 input bytes become 4 characters, and a short final group is padded with '='. For example
// one byte 0x41 gives v = 0x410000 and the output "QQ==".
std::string base64_encode(const std::vector<uint8_t>& b) {
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < b.size(); i += 3) {
        // Missing trailing bytes count as zero, so the padded characters only take the bits the
        // real bytes supply.
        const uint32_t v = uint32_t(b[i]) << 16 | (i + 1 < b.size() ? uint32_t(b[i + 1]) << 8 : 0) | (i + 2 < b.size() ? b[i + 2] : 0);
        out += abc[v >> 18];
        out += abc[(v >> 12) & 63];
        out += i + 1 < b.size() ? abc[(v >> 6) & 63] : '=';
        out += i + 2 < b.size() ? abc[v & 63] : '=';
    }
    return out;
}

// Compresses everything in one deflate call at level 9. MAX_WBITS selects a zlib wrapper, and 16 +
// MAX_WBITS a gzip wrapper.
std::vector<uint8_t> pack(const std::vector<uint8_t>& raw, bool gzip) {
    z_stream z{};
    if (deflateInit2(&z, 9, Z_DEFLATED, gzip ? 16 + MAX_WBITS : MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw Refusal{"cannot pack the layer"};
    // The buffer is sized from deflateBound plus a margin so that a single Z_FINISH call has room
    // to finish the stream; rc is still checked.
    std::vector<uint8_t> out(deflateBound(&z, static_cast<uLong>(raw.size())) + 32);
    z.next_in = const_cast<Bytef*>(raw.data());
    z.avail_in = static_cast<uInt>(raw.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&z, Z_FINISH);
    // Trims the output to the bytes actually written before deflateEnd releases zlib's state.
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    if (rc != Z_STREAM_END) throw Refusal{"cannot pack the layer"};
    return out;
}

// Decodes six bits per character. Whitespace is skipped, and any other unknown character gives an
// empty result with ok false.
std::vector<uint8_t> base64_decode(const std::string& in, bool& ok) {
    std::vector<uint8_t> out;
    // Reserves about the final size; the vector still grows if the estimate is short.
    out.reserve(in.size() / 4 * 3);
    uint32_t acc = 0;
    int bits = 0, pad = 0;
    ok = false;
    for (const char c : in) {
        int v;
        if (c >= 'A' && c <= 'Z') v = c - 'A';
        else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
        else if (c >= '0' && c <= '9') v = c - '0' + 52;
        else if (c == '+') v = 62;
        else if (c == '/') v = 63;
        else if (c == '=') {
            ++pad;
            continue;
        } else if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            continue;
        } else {
            return {};
        }
        // Once a '=' has been seen, any further data character is refused.
        if (pad) return {};  // data after the padding
        acc = (acc << 6) | uint32_t(v);
        bits += 6;
        // Emits one byte when eight bits are gathered, keeping only the leftover bits in acc. For
        // "QQ==", the second 'Q' brings bits to 12, emits 1040 >> 4 = 65 and keeps 4 bits.
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>(acc >> bits));
            acc &= (1u << bits) - 1;
        }
    }
    // The leftover bits must agree with the padding: 0 bits with no '=', 2 bits with one '=', 4
    // bits with two. Six leftover bits, or three '=', mean the input was cut short.
    if (pad > 2 || bits >= 6 || (bits == 0 && pad != 0) || (bits == 2 && pad != 1) || (bits == 4 && pad != 2))
        return {};
    ok = true;
    return out;
}

// Inflates in a single call into a buffer one byte larger than expected. Output that is too long
// fills the extra byte and fails the got check, while output that is too short fails the same
// check.
std::vector<uint8_t> unpack(const std::vector<uint8_t>& in, bool gzip, std::size_t expect, bool& ok) {
    ok = false;
    std::vector<uint8_t> out(expect + 1);
    z_stream z{};
    if (inflateInit2(&z, gzip ? 16 + MAX_WBITS : MAX_WBITS) != Z_OK) return {};
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = inflate(&z, Z_FINISH);
    const std::size_t got = out.size() - z.avail_out;
    // All input must be consumed: bytes left after the end of the stream count as damage.
    const bool all_read = z.avail_in == 0;
    inflateEnd(&z);
    // On any failure the partial output is discarded and an empty vector is returned with ok
    // false.
    if (rc != Z_STREAM_END || got != expect || !all_read) return {};
    out.resize(expect);
    ok = true;
    return out;
}

// Walks the chunks while checking each one's length and CRC, gathers the header, palette,
// transparency and picture data, inflates the data once, then undoes each row's filter and expands
// it into 4 bytes per pixel.
Rgba decode_png(const std::string& bytes, const std::string& file, std::size_t max_pixels) {
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
    const std::size_t n = bytes.size();
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (n < 8 || std::memcmp(b, sig, 8) != 0) refuse(file, 0, "not a PNG picture");
    std::size_t at = 8;
    int w = 0, h = 0, depth = 0, type = -1;
    std::vector<uint8_t> idat, plte, trns;
    bool ended = false;
    while (!ended) {
        // Each chunk needs 12 bytes beyond its data: a 4-byte length, a 4-byte type and a 4-byte
        // CRC.
        if (n - at < 12) refuse(file, 0, "damaged PNG (cut short)");
        const uint32_t len = be32(b + at);
        const std::string kind(reinterpret_cast<const char*>(b + at + 4), 4);
        // Because at least 12 bytes remain here, n - at - 12 cannot wrap, and the data and CRC are
        // known to lie inside the buffer.
        if (len > n - at - 12) refuse(file, 0, "damaged PNG (chunk " + kind + " cut short)");
        const uint8_t* data = b + at + 8;
        // The CRC covers the chunk type and its data, but not the length.
        const uint32_t crc = static_cast<uint32_t>(crc32(crc32(0, b + at + 4, 4), data, len));
        if (crc != be32(data + len)) refuse(file, 0, "damaged PNG (chunk " + kind + " fails its check)");
        at += 12 + std::size_t(len);
        // type stays -1 until IHDR is read, so any chunk that comes before it is refused.
        if (type < 0 && kind != "IHDR") refuse(file, 0, "damaged PNG (no header)");
        if (kind == "IHDR") {
            if (type >= 0 || len != 13) refuse(file, 0, "damaged PNG (bad header)");
            const uint32_t W = be32(data), H = be32(data + 4);
            depth = data[8];
            type = data[9];
            // Both sides are limited to 65535, so the product cannot overflow a size_t before it
            // is compared with max_pixels.
            if (W == 0 || H == 0 || W > 65535 || H > 65535 || std::size_t(W) * H > max_pixels)
                refuse(file, 0, "the picture is " + std::to_string(W) + " x " + std::to_string(H) + " pixels, too large for a tileset");
            w = int(W);
            h = int(H);
            if (data[10] != 0 || data[11] != 0) refuse(file, 0, "damaged PNG (unknown compression or filter)");
            if (data[12] != 0) refuse(file, 0, "an interlaced PNG: save it without interlacing");
            // Only indexed pictures at 1, 2, 4 or 8 bits, and the other colour types at 8 bits,
            // are accepted. Every later step assumes one of these cases.
            const bool fits = (type == 3 && (depth == 1 || depth == 2 || depth == 4 || depth == 8)) ||
                              ((type == 0 || type == 2 || type == 4 || type == 6) && depth == 8);
            if (!fits)
                refuse(file, 0, "a PNG of " + std::to_string(depth) + "-bit samples (colour type " + std::to_string(type) +
                                    "): save it with 8-bit colours");
        } else if (kind == "PLTE") {
            // A palette has at most 256 entries of 3 bytes each, so it is between 3 and 768 bytes
            // and a multiple of 3.
            if (len % 3 != 0 || len > 768 || len == 0) refuse(file, 0, "damaged PNG (bad palette)");
            plte.assign(data, data + len);
        } else if (kind == "tRNS") {
            trns.assign(data, data + len);
        } else if (kind == "IDAT") {
            // The IDAT data, joined across chunks, is capped at 64 MiB before it is ever inflated.
            if (idat.size() + len > (std::size_t(64) << 20)) refuse(file, 0, "damaged PNG (too much picture data)");
            idat.insert(idat.end(), data, data + len);
        } else if (kind == "IEND") {
            ended = true;
        } else if (!(kind[0] & 0x20)) {
            refuse(file, 0, "a PNG with the unknown critical chunk " + kind);
        }
    }
    if (type == 3 && plte.empty()) refuse(file, 0, "damaged PNG (an indexed picture without its palette)");
    // Samples per pixel: grey 1, RGB 3, indexed 1, grey with alpha 2, and RGBA 4.
    const int channels = type == 0 ? 1 : type == 2 ? 3 : type == 3 ? 1 : type == 4 ? 2 : 4;
    // For example 10 indexed pixels at 4 bits give a stride of (40 + 7) / 8 = 5 bytes and a bpp of
    // max(1, 0) = 1, while 10 RGBA pixels give 40 and 4. bpp is the byte distance to the "left"
    // neighbour used by the filters.
    const std::size_t stride = (std::size_t(w) * channels * depth + 7) / 8, bpp = std::max(1, channels * depth / 8);
    bool ok = false;
    // Each row is stored as one filter byte followed by stride bytes, so the inflated size must be
    // exactly (stride + 1) * h.
    std::vector<uint8_t> raw = unpack(idat, false, (stride + 1) * std::size_t(h), ok);
    if (!ok) refuse(file, 0, "damaged PNG (the picture data does not unpack to its size)");
    // prev starts out as zeros, so the first row's filters see an all-zero row above them.
    std::vector<uint8_t> cur(stride), prev(stride, 0);
    Rgba out;
    out.w = w;
    out.h = h;
    out.px.resize(std::size_t(w) * h * 4);
    if (type == 3) {
        out.index.resize(std::size_t(w) * h);
        out.plte = plte;
    }
    for (int y = 0; y < h; ++y) {
        // Filters apply to bytes, not pixels, so sub-byte indexed rows are unfiltered before any
        // index is extracted.
        const uint8_t* row = &raw[std::size_t(y) * (stride + 1)];
        const uint8_t filter = row[0];
        if (filter > 4) refuse(file, 0, "damaged PNG (unknown filter on line " + std::to_string(y) + ")");
        for (std::size_t i = 0; i < stride; ++i) {
            // a, up and c are the left, upper and upper-left bytes; bytes before the first pixel
            // count as 0. Sums wrap modulo 256 when stored in cur.
            const int a = i >= bpp ? cur[i - bpp] : 0, up = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
            int v = row[1 + i];
            if (filter == 1) v += a;
            else if (filter == 2) v += up;
            else if (filter == 3) v += (a + up) / 2;
            else if (filter == 4) v += paeth(a, up, c);
            cur[i] = static_cast<uint8_t>(v);
        }
        for (int x = 0; x < w; ++x) {
            uint8_t* d = &out.px[(std::size_t(y) * w + x) * 4];
            if (type == 3) {
                // Pixels are packed from the high bits down. For example at depth 2 (4 per byte),
                // x = 5 is in cur[1], shifted right by (4 - 1 - 1) * 2 = 4 and masked with 3.
                const int per = 8 / depth;
                const int idx = (cur[x / per] >> ((per - 1 - x % per) * depth)) & ((1 << depth) - 1);
                if (std::size_t(idx) * 3 >= plte.size())
                    refuse(file, 0, "damaged PNG (pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") past the palette)");
                out.index[std::size_t(y) * w + x] = idx;
                d[0] = plte[idx * 3];
                d[1] = plte[idx * 3 + 1];
                d[2] = plte[idx * 3 + 2];
                // Palette entries beyond the end of tRNS are fully opaque.
                d[3] = std::size_t(idx) < trns.size() ? trns[idx] : 255;
            } else if (type == 0 || type == 4) {
                d[0] = d[1] = d[2] = cur[std::size_t(x) * channels];
                d[3] = type == 4 ? cur[std::size_t(x) * 2 + 1] : 255;
                // tRNS for grey holds one two-byte sample, read here as a big-endian number. A
                // pixel whose grey value equals it becomes fully transparent, so a value above 255
                // matches no pixel.
                if (type == 0 && trns.size() == 2 && be32(std::array<uint8_t, 4>{0, 0, trns[0], trns[1]}.data()) == d[0]) d[3] = 0;
            } else {
                const uint8_t* p = &cur[std::size_t(x) * channels];
                d[0] = p[0];
                d[1] = p[1];
                d[2] = p[2];
                d[3] = type == 6 ? p[3] : 255;
                // tRNS for RGB holds three two-byte samples. It can match 8-bit pixels only when
                // each high byte is zero and each low byte equals the pixel's channel.
                if (type == 2 && trns.size() == 6 && trns[0] == 0 && trns[2] == 0 && trns[4] == 0 && trns[1] == p[0] &&
                    trns[3] == p[1] && trns[5] == p[2])
                    d[3] = 0;
            }
        }
        // The finished row becomes `prev` for the next one, and the old buffer is reused for
        // `cur`.
        std::swap(cur, prev);
    }
    return out;
}

// Reads in 64 KiB blocks and refuses as soon as the total passes the limit, so it never holds more
// than one block beyond the limit.
std::string read_bounded(const std::string& path, std::size_t limit) {
    std::ifstream f(path, std::ios::binary);
    if (!f) refuse(path, 0, "cannot be read");
    std::string bytes;
    char buf[65536];
    // Reading stops when a short read sets eof; gcount gives the size of that last partial block.
    while (f) {
        f.read(buf, sizeof buf);
        bytes.append(buf, static_cast<std::size_t>(f.gcount()));
        if (bytes.size() > limit) refuse(path, 0, "too large (more than " + std::to_string(limit) + " bytes)");
    }
    // eof and fail are normal at the end of the file; only bad() signals a read error.
    if (f.bad()) refuse(path, 0, "cannot be read");
    return bytes;
}

}  // namespace tiled
