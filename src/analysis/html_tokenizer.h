// TCDSParser: the crawler's own HTML tokenizer. It cuts a stored page into tags and
// text runs and raises one event per piece; it knows nothing of HTML's meaning.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace korvex::analysis {

class TCDSParser;

// Where the "/" of a self-closing tag stands when it follows a quoted last value: the
// tag's text ends with a double quote or apostrophe, "/" and ">" (<img src="a.gif"/>).
// That "/" is no part of the value and cuts parameters as a blank does. npos otherwise:
// after an unquoted value the "/" belongs to the value (<a href=b/>), as browsers read it.
std::size_t selfClosingSlashAfterQuote(std::string_view tagText);

// Tag: the tag name as written (case kept, "/TD" for a closing tag). Params: the element
// name in lower case, then each attribute as name=value with the name lower-cased and
// every double quote and apostrophe removed; the "/" of selfClosingSlashAfterQuote
// separates. The views live only during the call.
using TOnTagEvent =
    std::function<void(TCDSParser& sender, std::string_view tag, std::span<const std::string_view> params)>;
// Text between tags, and whole comments and declarations ("<!" ... ">").
using TOnTextEvent = std::function<void(TCDSParser& sender, std::string_view text)>;
// The whole text of a tag as the parameters are cut from it: "<" up to and including
// ">", without CR and LF (a stray ">" gives the text before it and the ">"). For
// receivers that need the parameter list of few tags; the view lives only during the call.
using TOnTagTextEvent = std::function<void(TCDSParser& sender, std::string_view tag, std::string_view tagText)>;

// Where the counted trigger bytes of a tag's text stand (see setTagTextTriggers), read
// off the masks the scan made anyway. Known for the tags of a reading with trigger bytes
// whose texts hold no line break (so they are the page's bytes as they stand); the
// receiver looks for itself otherwise.
class TriggerBits {
 public:
  TriggerBits() = default;
  // `words`: bit j of word k for byte 64 k + j of the page, one more word after the
  // page's; `first`: the page's byte the text starts at.
  TriggerBits(const std::uint64_t* words, std::size_t first) : m_words(words), m_first(first) {}

  bool known() const { return m_words != nullptr; }
  // The text is a view of the page: this many of the page's bytes stand before it, and
  // may be read.
  std::size_t pageBytesBefore() const { return m_first; }
  // Bit i: byte `at` + i of the text is a counted trigger byte. Bits past the text's end
  // tell of the page's bytes after it.
  std::uint64_t at(std::size_t at) const {
    const std::size_t bit = m_first + at;
    const std::size_t word = bit / 64, shift = bit % 64;
    const std::uint64_t low = m_words[word] >> shift;
    return shift == 0 ? low : low | (m_words[word + 1] << (64 - shift));
  }

 private:
  const std::uint64_t* m_words = nullptr;
  std::size_t m_first = 0;
};

// A receiver of tags' whole texts that the tokenizer calls straight, without a tag name:
// the page analysis's own tag handler, on the hottest path of a crawl.
class TagTextReceiver {
 public:
  virtual void onTagText(std::string_view tagText, const TriggerBits& triggers) = 0;

 protected:
  ~TagTextReceiver() = default;
};

class TCDSParser {
 public:
  // Unset events are skipped.
  TOnTagEvent OnTag;
  TOnTextEvent OnText;
  // When set, raised for every tag instead of OnTag, and no parameter list is built.
  TOnTagTextEvent OnTagText;

  // When set, takes the place of OnTagText: it gets the same tags' texts. Null unsets it.
  void setTagTextReceiver(TagTextReceiver* receiver) { m_tagTextReceiver = receiver; }
  TagTextReceiver* tagTextReceiver() const { return m_tagTextReceiver; }
  // Whether whole tag texts are asked for, by OnTagText or a receiver.
  bool wantsTagTexts() const { return m_tagTextReceiver != nullptr || OnTagText != nullptr; }

  // Restricts OnTagText (or the receiver) to the tags whose text holds one of the two
  // bytes, for a receiver that has nothing to do with other tags (comments and
  // declarations still go to OnText).
  void setTagTextTriggers(char first, char second) {
    m_triggers[0] = first;
    m_triggers[1] = second;
    m_hasTriggers = true;
  }
  void clearTagTextTriggers() { m_hasTriggers = false; }
  bool hasTagTextTriggers() const { return m_hasTriggers; }
  const char* tagTextTriggers() const { return m_triggers; }
  // Counts a trigger byte only where one of `bytes` stands right before it in the page
  // (only ASCII bytes count); empty, the default: wherever it stands. These are the
  // page's bytes: a CR or LF before the trigger byte stands there, though the tag's text
  // leaves it out. A trigger byte that starts the page never counts then.
  void setTriggerPrecedingBytes(std::string_view bytes) { m_triggerPrecedingBytes.assign(bytes); }
  const std::string& triggerPrecedingBytes() const { return m_triggerPrecedingBytes; }

  // When on, OnText is raised only for texts, comments and declarations that hold a
  // double quote.
  void setQuotedTextsOnly(bool on) { m_quotedTextsOnly = on; }
  bool quotedTextsOnly() const { return m_quotedTextsOnly; }

  // Tokenizes a whole page held in memory. Events are raised on the calling thread, in
  // input order, before the call returns. Every byte sequence is accepted. Exceptions
  // thrown by a handler end the parse and propagate.
  void Parse(std::string_view page);

  // Reads the file and tokenizes it. Errors: Io when the file cannot be read (no event
  // is raised then).
  Status ParseFile(const std::string& path);

 private:
  TagTextReceiver* m_tagTextReceiver = nullptr;
  char m_triggers[2] = {};
  bool m_hasTriggers = false;
  std::string m_triggerPrecedingBytes;
  std::vector<std::uint64_t> m_triggerWords;  // scratch of Parse, kept from page to page
  bool m_quotedTextsOnly = false;
};

}  // namespace korvex::analysis
