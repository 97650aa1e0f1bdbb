// Test-side Flash file writer: the inverse of the reader for the records it knows.
#include "support/swf_writer.h"

#include <zlib.h>

#include <stdexcept>

namespace korvex::test {
namespace {

void putU16(std::string& out, std::uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void putU32(std::string& out, std::uint32_t v) {
  putU16(out, v & 0xFFFF);
  putU16(out, v >> 16);
}
std::string ended(const std::string& actions) { return actions + std::string(1, '\0'); }

// A matrix with a scale and a translation, so the bit reader has work to do.
std::string matrixBytes() {
  // HasScale=1 NScaleBits=3 sx=1 sy=1 HasRotate=0 NTranslateBits=2 tx=1 ty=1, padded.
  // bits: 1 00011 001 001 0 00010 01 01 -> 1000 1100 1001 0000 1001 01(00)
  return std::string("\x8C\x90\x94", 3);
}

}  // namespace

std::string swfAction(std::uint8_t code, const std::string& payload) {
  std::string out(1, static_cast<char>(code));
  if (code >= 0x80) {
    putU16(out, static_cast<std::uint32_t>(payload.size()));
    out += payload;
  }
  return out;
}

std::string swfGetUrl(const std::string& url, const std::string& target) {
  return swfAction(0x83, url + std::string(1, '\0') + target + std::string(1, '\0'));
}

std::string swfTag(std::uint16_t code, const std::string& body) {
  std::string out;
  if (body.size() < 0x3F) {
    putU16(out, static_cast<std::uint32_t>(code << 6 | body.size()));
  } else {
    putU16(out, static_cast<std::uint32_t>(code << 6 | 0x3F));
    putU32(out, static_cast<std::uint32_t>(body.size()));
  }
  return out + body;
}

std::string swfDoAction(const std::string& actions) { return swfTag(12, ended(actions)); }

std::string swfDoInitAction(std::uint16_t spriteId, const std::string& actions) {
  std::string body;
  putU16(body, spriteId);
  return swfTag(59, body + ended(actions));
}

std::string swfDefineButton(std::uint16_t id, const std::string& actions) {
  std::string body;
  putU16(body, id);
  body.push_back(0x0F);  // up, over, down and hit states
  putU16(body, 1);       // character id
  putU16(body, 1);       // depth
  body += matrixBytes();
  body.push_back(0);  // end of button records
  return swfTag(7, body + ended(actions));
}

std::string swfDefineButton2(std::uint16_t id, const std::vector<std::string>& conditionActions) {
  std::string records;
  records.push_back(0x0F);
  putU16(records, 1);
  putU16(records, 1);
  records += matrixBytes();
  records.push_back(0);  // colour transform with alpha: no terms, 0 bits
  records.push_back(0);  // end of button records
  std::string conditions;
  for (std::size_t i = 0; i < conditionActions.size(); ++i) {
    std::string actions = ended(conditionActions[i]);
    const bool last = i + 1 == conditionActions.size();
    putU16(conditions, last ? 0 : static_cast<std::uint32_t>(4 + actions.size()));
    putU16(conditions, 0x0008);  // release inside
    conditions += actions;
  }
  std::string body;
  putU16(body, id);
  body.push_back(0);  // not a menu
  putU16(body, conditionActions.empty() ? 0 : static_cast<std::uint32_t>(2 + records.size()));
  return swfTag(34, body + records + conditions);
}

std::string swfPlaceObject2(std::uint8_t version, const std::vector<std::string>& clipActions) {
  const bool wide = version >= 6;
  std::string body;
  body.push_back(static_cast<char>(0x80 | 0x20 | 0x04 | 0x02));  // clip actions, name, matrix, character
  putU16(body, 1);  // depth
  putU16(body, 2);  // character id
  body += matrixBytes();
  body += std::string("clip") + std::string(1, '\0');
  putU16(body, 0);  // reserved
  if (wide) putU32(body, 0x00020001); else putU16(body, 0x0001);  // all event flags
  for (const auto& actions : clipActions) {
    std::string record;
    if (wide) {
      record += std::string("\x00\x00\x02\x00", 4);  // key press
      std::string inner = std::string(1, 'A') + ended(actions);
      putU32(record, static_cast<std::uint32_t>(inner.size()));
      record += inner;
    } else {
      record += std::string("\x01\x00", 2);  // load
      std::string inner = ended(actions);
      putU32(record, static_cast<std::uint32_t>(inner.size()));
      record += inner;
    }
    body += record;
  }
  if (wide) putU32(body, 0); else putU16(body, 0);
  return swfTag(26, body);
}

std::string swfDefineSprite(std::uint16_t id, const std::string& innerTags) {
  std::string body;
  putU16(body, id);
  putU16(body, 1);  // frame count
  return swfTag(39, body + innerTags + swfTag(0, {}));
}

std::string swfFile(std::uint8_t version, const std::string& tags, bool compressed) {
  std::string body;
  body.push_back(0x00);  // frame size: 0 bits per field
  putU16(body, 12 << 8);  // 12 frames a second
  putU16(body, 1);
  body += tags + swfTag(0, {});
  std::string out = compressed ? "CWS" : "FWS";
  out.push_back(static_cast<char>(version));
  putU32(out, static_cast<std::uint32_t>(8 + body.size()));
  if (!compressed) return out + body;
  uLongf size = compressBound(static_cast<uLong>(body.size()));
  std::string packed(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(body.data()),
                static_cast<uLong>(body.size()), 9) != Z_OK)
    throw std::runtime_error("compress2 failed");
  packed.resize(size);
  return out + packed;
}

}  // namespace korvex::test
