// Reads the SWF container (plain "FWS" or zlib-compressed "CWS"), walks the main tag
// list and decodes the action records of buttons, frame actions, init actions and clip
// actions. Every read is bounds-checked; a damaged file ends in a Format error.
#include "analysis/swf_reader.h"

#include <zlib.h>

#include <cstring>

#include "common/file_io.h"

namespace korvex::analysis {
namespace {

// Thrown inside the reader only; readSwf turns it into an error result.
struct Damaged {
  // The part after "Damaged Flash file: " in the Format error that readSwf makes.
  std::string what;
};

// A bounds-checked view of a stretch of the file, with a bit reader for the packed
// records (rectangles, matrices, colour transforms).
class Cursor {
 public:
  explicit Cursor(std::string_view data) : m_data(data) {}

  std::size_t remaining() const { return m_data.size() - m_pos; }
  bool atEnd() const { return m_pos >= m_data.size(); }
  std::size_t position() const { return m_pos; }

  // Compares the count with what remains rather than adding it to the position, so a huge length
  // taken from the file cannot wrap around.
  void need(std::size_t count, const char* what) const {
    if (count > remaining()) throw Damaged{std::string(what) + " runs past its end"};
  }
  // Byte reads first drop any half-used bit byte, so a packed record's leftover bits are never
  // read as data.
  std::uint8_t u8(const char* what) {
    alignBits();
    need(1, what);
    return static_cast<std::uint8_t>(m_data[m_pos++]);
  }
  std::uint16_t u16(const char* what) {
    alignBits();
    need(2, what);
    // Little-endian: the bytes 0x34 0x12 give 0x1234.
    auto value = static_cast<std::uint16_t>(byteAt(m_pos) | (byteAt(m_pos + 1) << 8));
    m_pos += 2;
    return value;
  }
  std::uint32_t u32(const char* what) {
    alignBits();
    need(4, what);
    // The top byte is widened before the shift by 24, so the shift is done in an unsigned 32-bit
    // type and not in int.
    std::uint32_t value = byteAt(m_pos) | (byteAt(m_pos + 1) << 8) | (byteAt(m_pos + 2) << 16) |
                          (static_cast<std::uint32_t>(byteAt(m_pos + 3)) << 24);
    m_pos += 4;
    return value;
  }
  // The next `count` bytes as a cursor of their own; this one moves past them.
  Cursor take(std::size_t count, const char* what) {
    alignBits();
    need(count, what);
    Cursor part(m_data.substr(m_pos, count));
    m_pos += count;
    return part;
  }
  Cursor rest() { return take(remaining(), "record"); }
  // Positions count from the start of this cursor's own view, for example a tag's data. The size
  // itself is allowed and leaves the cursor at its end.
  void seek(std::size_t position, const char* what) {
    if (position > m_data.size()) throw Damaged{std::string(what) + " points past its tag"};
    m_bitCount = 0;
    m_pos = position;
  }
  // A NUL-terminated string.
  std::string_view cstring(const char* what) {
    alignBits();
    const void* nul = std::memchr(m_data.data() + m_pos, 0, remaining());
    if (!nul) throw Damaged{std::string(what) + " has no end"};
    std::size_t length = static_cast<const char*>(nul) - (m_data.data() + m_pos);
    std::string_view text = m_data.substr(m_pos, length);
    m_pos += length + 1;
    return text;
  }

  // Reads the most significant bit first and goes on inside the current byte. On the byte 0x78,
  // bits(5) gives 15, and 3 bits stay for the next call.
  std::uint32_t bits(unsigned count, const char* what) {
    std::uint32_t value = 0;
    for (unsigned i = 0; i < count; ++i) {
      if (m_bitCount == 0) {
        need(1, what);
        m_bitByte = byteAt(m_pos++);
        m_bitCount = 8;
      }
      --m_bitCount;
      value = (value << 1) | ((m_bitByte >> m_bitCount) & 1u);
    }
    return value;
  }
  // Goes in steps of at most 16 bits, so each bits() result fits its 32-bit value whatever count
  // the file gives.
  void skipBits(std::uint32_t count, const char* what) {
    while (count > 0) {
      unsigned step = count > 16 ? 16 : static_cast<unsigned>(count);
      bits(step, what);
      count -= step;
    }
  }
  void alignBits() { m_bitCount = 0; }

 private:
  std::uint32_t byteAt(std::size_t i) const { return static_cast<unsigned char>(m_data[i]); }

  std::string_view m_data;
  std::size_t m_pos = 0;
  std::uint32_t m_bitByte = 0;
  unsigned m_bitCount = 0;
};

// A 5-bit width followed by four values of that width. With a width of 15 that is 65 bits, and the
// alignment then moves on to the tenth byte.
void skipRect(Cursor& c) {
  const std::uint32_t n = c.bits(5, "frame size");
  c.skipBits(4 * n, "frame size");
  c.alignBits();
}

void skipMatrix(Cursor& c) {
  // Each part that is present holds two values whose width is given by its own 5-bit field.
  // Translate has no presence bit and is always read.
  if (c.bits(1, "matrix")) c.skipBits(2 * c.bits(5, "matrix"), "matrix");  // scale
  if (c.bits(1, "matrix")) c.skipBits(2 * c.bits(5, "matrix"), "matrix");  // rotate
  c.skipBits(2 * c.bits(5, "matrix"), "matrix");                           // translate
  c.alignBits();
}

void skipColorTransformWithAlpha(Cursor& c) {
  const bool hasAdd = c.bits(1, "colour transform");
  const bool hasMult = c.bits(1, "colour transform");
  const std::uint32_t n = c.bits(4, "colour transform");
  // Each part that is present (add, multiply) holds four values of n bits. With both present and n
  // = 8, 64 bits are skipped.
  c.skipBits(((hasAdd ? 4u : 0u) + (hasMult ? 4u : 0u)) * n, "colour transform");
  c.alignBits();
}

class TagDecoder {
 public:
  explicit TagDecoder(std::uint8_t version) : m_version(version) {}

  // One counter for the whole movie: parseMovie uses a single decoder, so tags and the action
  // records of all tags share the kSwfMaxRecords bound.
  void countRecord() {
    if (++m_records > kSwfMaxRecords) throw Damaged{"the file holds too many records"};
  }

  // Action records up to the end action or the end of `c`.
  SwfActionList actions(Cursor c) {
    SwfActionList list;
    while (!c.atEnd()) {
      const std::uint8_t code = c.u8("action record");
      if (code == 0) break;
      countRecord();
      SwfAction action;
      action.code = code;
      if (code >= 0x80) {
        const std::uint16_t length = c.u16("action record");
        Cursor payload = c.take(length, "action record");
        if (code == kSwfActionGetUrl) readGetUrl(payload, action);
      }
      list.push_back(std::move(action));
    }
    return list;
  }

  // Each character record begins with a non-zero flag byte, and a zero byte ends them. Everything
  // after that is the button's one action list.
  void defineButton(Cursor c, SwfTag& tag) {
    c.u16("button");  // button id
    while (c.u8("button record") != 0) {
      c.u16("button record");  // character id
      c.u16("button record");  // depth
      skipMatrix(c);
    }
    tag.actionLists.push_back(actions(c.rest()));
  }

  // The action offset counts from the offset field itself, and zero means the button has no
  // actions. With the field at 3 and an offset of 10, the condition records start at 13.
  void defineButton2(Cursor c, SwfTag& tag) {
    c.u16("button");  // button id
    c.u8("button");   // track-as-menu flag
    const std::size_t offsetField = c.position();
    const std::uint16_t actionOffset = c.u16("button");
    if (actionOffset == 0) return;
    c.seek(offsetField + actionOffset, "button action offset");
    while (!c.atEnd()) {
      const std::size_t recordStart = c.position();
      const std::uint16_t size = c.u16("button condition");
      c.u16("button condition");  // conditions
      if (size == 0) {  // the last record runs to the end of the tag
        tag.actionLists.push_back(actions(c.rest()));
        break;
      }
      // A record's size counts from its own start, the 4 header bytes included. A record at 13
      // with size 20 gives a 16-byte body from 17. A size below 4 is refused here.
      if (recordStart + size < c.position()) throw Damaged{"button condition has a bad size"};
      Cursor body = c.take(recordStart + size - c.position(), "button condition");
      tag.actionLists.push_back(actions(body));
    }
  }

  void placeObject2(Cursor c, SwfTag& tag) {
    const std::uint8_t flags = c.u8("place object");
    c.u16("place object");                             // depth
    if (flags & 0x02) c.u16("place object");           // character id
    if (flags & 0x04) skipMatrix(c);                   // matrix
    if (flags & 0x08) skipColorTransformWithAlpha(c);  // colour transform
    if (flags & 0x10) c.u16("place object");           // ratio
    if (flags & 0x20) c.cstring("place object name");  // name
    if (flags & 0x40) c.u16("place object");           // clip depth
    if (!(flags & 0x80)) return;                       // no clip actions
    // The event flags are 4 bytes wide from version 6 and 2 bytes wide before it. This applies
    // both to the all-events field and to each record's flags.
    const bool wideFlags = m_version >= 6;
    c.u16("clip actions");  // reserved
    skipEventFlags(c, wideFlags);
    while (!c.atEnd()) {
      std::uint8_t flagBytes[4] = {0, 0, 0, 0};
      bool any = false;
      for (int i = 0; i < (wideFlags ? 4 : 2); ++i) {
        flagBytes[i] = c.u8("clip action");
        any = any || flagBytes[i] != 0;
      }
      // A record whose flags are all zero ends the list, as does the end of the tag's data.
      if (!any) break;  // end of the clip action records
      const std::uint32_t size = c.u32("clip action");
      Cursor body = c.take(size, "clip action");
      // When this flag bit is set, a one-byte key code comes before the actions. It is read and
      // dropped.
      if (wideFlags && (flagBytes[2] & 0x02)) body.u8("clip action key code");
      tag.actionLists.push_back(actions(body));
    }
  }

 private:
  static void skipEventFlags(Cursor& c, bool wide) {
    if (wide)
      c.u32("clip actions");
    else
      c.u16("clip actions");
  }

  // The payload holds two NUL-terminated strings. A damaged payload leaves url empty and target
  // untouched, so that one record is marked and the rest of the file is still read.
  static void readGetUrl(Cursor payload, SwfAction& action) {
    try {
      std::string_view url = payload.cstring("address");
      std::string_view target = payload.cstring("window name");
      action.url = std::string(url);
      action.target = std::string(target);
    } catch (const Damaged&) {
      action.url.reset();  // a malformed GetURL carries no address; the list goes on
    }
  }

  std::uint8_t m_version;
  std::size_t m_records = 0;
};

std::string inflateBody(std::string_view compressed, std::size_t expected) {
  // The output is capped both at the length the header claims and at kSwfMaxBodyBytes. The string
  // grows by at most 64 KiB at a time, so a false claim does not reserve memory up front.
  const std::size_t limit = expected < kSwfMaxBodyBytes ? expected : kSwfMaxBodyBytes;
  std::string out;
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) throw Damaged{"the decompressor could not start"};
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  // avail_in is a uInt, so the input size is capped to what that type holds.
  stream.avail_in = static_cast<uInt>(compressed.size() > 0xFFFFFFFFu ? 0xFFFFFFFFu : compressed.size());
  int rc = Z_OK;
  while (rc == Z_OK && out.size() < limit) {
    const std::size_t chunk = limit - out.size() < 65536 ? limit - out.size() : 65536;
    const std::size_t old = out.size();
    out.resize(old + chunk);
    stream.next_out = reinterpret_cast<Bytef*>(out.data() + old);
    stream.avail_out = static_cast<uInt>(chunk);
    rc = inflate(&stream, Z_NO_FLUSH);
    out.resize(old + (chunk - stream.avail_out));
    // Z_BUF_ERROR with output room left means inflate could make no progress because the input is
    // used up. Z_BUF_ERROR is kept in rc for the message below.
    if (rc == Z_BUF_ERROR && stream.avail_out != 0) break;  // the input ran out
  }
  inflateEnd(&stream);
  // A body that reaches the cap before the stream ends is cut to the claimed length. That is an
  // error only when the claim itself was above kSwfMaxBodyBytes.
  if (rc == Z_STREAM_END || out.size() >= limit) {
    if (expected > kSwfMaxBodyBytes && out.size() >= limit) throw Damaged{"the compressed body is too large"};
    return out;
  }
  throw Damaged{rc == Z_BUF_ERROR ? "the compressed body is cut short" : "the compressed body is damaged"};
}

SwfMovie parseMovie(std::string_view bytes) {
  SwfMovie movie;
  if (bytes.size() < 4) return movie;
  const std::string_view signature = bytes.substr(0, 3);
  if (signature != "FWS" && signature != "CWS") return movie;
  if (bytes.size() < 8) throw Damaged{"the header is cut short"};
  movie.version = static_cast<std::uint8_t>(bytes[3]);
  movie.compressed = signature == "CWS";
  // Bytes 4 to 7 of the header hold the whole file's length, header included. A compressed body
  // starts at byte 8.
  Cursor header(bytes.substr(4, 4));
  const std::uint32_t fileLength = header.u32("header");

  std::string inflated;
  std::string_view body = bytes.substr(8);
  if (movie.compressed) {
    // A claimed length of 8 or less gives an expected body of 0. Nothing is inflated, and the
    // frame-size read below then fails as "runs past its end".
    inflated = inflateBody(body, fileLength > 8 ? fileLength - 8 : 0);
    // body views inflated, which lives until this function returns. Only the copied url and target
    // strings outlive it.
    body = inflated;
  }

  Cursor c(body);
  skipRect(c);
  c.u16("header");  // frame rate
  c.u16("header");  // frame count
  TagDecoder decoder(movie.version);
  while (!c.atEnd()) {
    const std::uint16_t codeAndLength = c.u16("tag header");
    // The top 10 bits are the code and the low 6 bits the length. For example, 0x0305 gives code
    // 12 (DoAction) and length 5. A length of 0x3F means a u32 length follows.
    const std::uint16_t code = codeAndLength >> 6;
    std::uint32_t length = codeAndLength & 0x3F;
    if (length == 0x3F) length = c.u32("tag header");
    // The walk stops at the end tag, and any bytes after it are ignored. Running out of data
    // without an end tag is accepted as well.
    if (code == kSwfTagEnd) break;
    Cursor data = c.take(length, "tag");
    // Counted for every tag, including the ones passed over, so a flood of small unknown tags also
    // meets the bound.
    decoder.countRecord();
    SwfTag tag;
    tag.code = code;
    switch (code) {
      case kSwfTagDoAction:
        tag.actionLists.push_back(decoder.actions(data));
        break;
      case kSwfTagDoInitAction:
        data.u16("init action");  // sprite id
        tag.actionLists.push_back(decoder.actions(data.rest()));
        break;
      case kSwfTagDefineButton:
        decoder.defineButton(data, tag);
        break;
      case kSwfTagDefineButton2:
        decoder.defineButton2(data, tag);
        break;
      case kSwfTagPlaceObject2:
        decoder.placeObject2(data, tag);
        break;
      default:
        break;  // sprites and every other tag are passed over
    }
    // Every tag is kept, with its code, even when it carries no action lists.
    movie.tags.push_back(std::move(tag));
  }
  return movie;
}

}  // namespace

Result<SwfMovie> readSwf(std::string_view bytes) {
  // Only Damaged is caught. Other exceptions, such as a failed allocation, leave readSwf.
  try {
    return parseMovie(bytes);
  } catch (const Damaged& damaged) {
    return makeError(ErrorCode::Format, "Damaged Flash file: " + damaged.what);
  }
}

Result<SwfMovie> readSwfFile(const std::string& path) {
  auto content = readWholeFile(path);
  if (!content) return content.error();
  auto movie = readSwf(*content);
  // Keeps the error code and message and adds the file's path to them.
  if (!movie) return makeError(movie.error().code, movie.error().message, path);
  return movie;
}

}  // namespace korvex::analysis
