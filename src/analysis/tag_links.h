// Taking links out of one tag: the tag's parameter text, the href and src rules with
// their repairs of glued attributes, background images and e-mail addresses.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "analysis/html_tokenizer.h"
#include "analysis/link_offerer.h"
#include "analysis/url_resolution.h"

namespace korvex::project {
struct ProjectSettings;
}

namespace korvex::analysis {

// The parameter list joined as comma text: items separated by ","; an item holding a
// space, a control byte (0-31), a double quote or a comma is enclosed in double quotes
// (inner quotes doubled). Every tab is then removed. Written into `out` (reused).
void BuildParameterText(std::span<const std::string_view> params, std::string& out);
// The same text straight from a tag's whole text (TOnTagTextEvent): equal to
// BuildParameterText of the parameter list the tokenizer cuts from that text.
void BuildParameterTextOfTag(std::string_view tagText, std::string& out);

// The link of an href (or of a script call behind a "javascript:" href); empty when none.
std::string ExtractHref(std::string_view parameterText);
// The link of a src; empty when none.
std::string ExtractSrc(std::string_view parameterText);

// Which rule words a tag's text holds (as bits), and where the first "href" and "src"
// words end (at their "=") and the first "javascript" word (at its ":"); npos for none.
struct TagWords {
  unsigned found = 0;
  std::size_t firstHref = std::string_view::npos;
  std::size_t firstSrc = std::string_view::npos;
  std::size_t firstJavascript = std::string_view::npos;
};

// The tokenizer's trigger bytes for the tag rules, and the bytes one of them must follow
// in the page: every rule word ends in "=" or ":" right after its last letter (f, c, d;
// o, t) or a byte the tag's text skips or leaves out there (quote characters, tab, CR, LF);
// the further link attributes srcset and data end in t and a.
inline constexpr char kRuleTriggers[2] = {'=', ':'};
inline constexpr std::string_view kBytesBeforeRuleTriggers = "fFcCdDoOtTaA\"'\t\r\n";

// Who tokenized the page: the start page's handlers differ from the streams' in three
// small ways (folder decision, rooted links stored unresolved, background links with "#").
enum class PageOrigin { StartPage, Stream };

// The tag and text handlers of one tokenizer. Runs on the interface thread, inside
// TCDSParser::Parse; keeps nothing between tags but the page it was told about.
class PageLinkHandler : public TagTextReceiver {
 public:
  // Both must outlive the handler. Links and e-mail texts go to `offerer`.
  PageLinkHandler(const project::ProjectSettings& settings, LinkOfferer& offerer);

  // The page whose tags and texts follow: its address is the base of relative links.
  void beginPage(std::string_view baseAddress, PageOrigin origin);

  // Called for every tag of the start page before its link is taken (the dispatcher
  // switches its timer on there once the queue holds an entry).
  void setStartPageTagHook(std::function<void()> hook) { m_startPageTagHook = std::move(hook); }

  // The OnTag handler; the tag name is not used, everything comes from the parameters.
  void onTag(std::span<const std::string_view> params);
  // The same for the tag's whole text (OnTagText): the parameter text is built only for
  // tags that may hold a link.
  void onTagText(std::string_view tagText, const TriggerBits& triggers) override;
  // The OnText handler: ScanTextForLinks against the page.
  void onText(std::string_view text);

  // Makes this handler the receiver of the tokenizer's events (tag texts and OnText). On
  // pages other than the start page the tokenizer is told to pass over tags without "="
  // and ":", which hold none of the words the rules look for.
  void attachTo(TCDSParser& parser);

 private:
  // The links a tag holds beyond the one its rules take: the candidates of a srcset and
  // the data of an object (an embedded picture or page).
  void offerFurtherLinks(std::string_view tagText);
  // Tells the attached tokenizer which tags the handler needs to see.
  void updateTagTriggers();
  // Whether a tag holding the rule words `needles` may give a link or an e-mail text.
  bool mayHoldLink(unsigned needles) const;
  // The tag rules for a tag whose link can be read straight from its text. False, with
  // nothing done, when the tag needs its parameter text.
  bool takePlainLink(std::string_view tagText, const TagWords& words);
  // The rest of the tag rules, once m_text holds the parameter text (its first `length`
  // bytes) and m_lowered its lower-cased copy.
  void takeLink(unsigned needles, std::size_t length);

  const project::ProjectSettings& m_settings;
  LinkOfferer& m_offerer;
  std::function<void()> m_startPageTagHook;
  TCDSParser* m_parser = nullptr;  // the tokenizer attached to, if any
  std::string m_base;
  PageOrigin m_origin = PageOrigin::Stream;
  bool m_tagBaseIsFolder = false;   // relative links of tags
  bool m_textBaseIsFolder = false;  // relative links of text runs
  std::string m_text;               // reused parameter text
  std::string m_lowered;            // reused lower-cased parameter text
  std::string m_scriptText;         // reused script call read from a tag's text
  std::string m_selfClosed;         // reused copy of a self-closing tag's text
  FoundLinkResolver m_resolver;     // storage of the resolved forms, reused from link to link
};

}  // namespace korvex::analysis
