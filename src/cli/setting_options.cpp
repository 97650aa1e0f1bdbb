/*
 * Defines the command-line options that change a project's settings and carries their values from
 * the arguments to the project file. takeSettingChanges walks the kSettingOptions table in order
 * and passes each option's values to its store function, which fills SettingChanges or returns an
 * error text. applySettingChanges checks that each given option fits the project's kind and writes
 * the values into the file's options. changeProjectSettings reads the file, applies the changes,
 * rewrites it, and adds required addresses to a recorded queue; settingOptionsHelp prints the same
 * table as help.
 */
#include "cli/setting_options.h"

#include <algorithm>

#include "common/text.h"
#include "model/url_queue.h"
#include "project/crawl_state.h"
#include "project/project_file.h"
#include "project/project_settings.h"
#include "project/start_address.h"

namespace korvex::cli {
namespace {

constexpr std::int64_t kMaxLevel = 65535;       // [Level scan] is kept modulo 65536
constexpr std::size_t kRequiredCapacity = 1000;  // as the options dialog takes them

// The range is inclusive: ("16", 1, 15) gives nothing, as does any text parseDecimal cannot read.
std::optional<std::int64_t> numberIn(const std::string& value, std::int64_t low, std::int64_t high) {
  auto n = parseDecimal(value);
  if (!n || *n < low || *n > high) return std::nullopt;
  return n;
}

// Each store function records the value and returns an empty string when it is acceptable,
// otherwise the message that takeSettingChanges turns into a Refused error.
std::string storeDepth(SettingChanges& c, const std::string& v) {
  c.depth = numberIn(v, 0, kMaxLevel);
  return c.depth ? "" : "--depth takes a whole number from 0 (no limit) to 65535";
}
std::string storeStreams(SettingChanges& c, const std::string& v) {
  c.streams = numberIn(v, 1, 15);
  return c.streams ? "" : "--streams takes a whole number from 1 to 15";
}
std::string storeTimeout(SettingChanges& c, const std::string& v) {
  c.timeoutSec = numberIn(v, 1, 86400);
  return c.timeoutSec ? "" : "--timeout takes seconds from 1 to 86400";
}
// A switch arrives as "1" or "0"; anything but "1" stores false.
std::string storeAllTypes(SettingChanges& c, const std::string& v) {
  c.allTypes = v == "1";
  return "";
}
std::string storeTypes(SettingChanges& c, const std::string& v) {
  c.types = v;
  std::string_view list = v;
  // Only one leading "+" is stripped. "+", "" and ",; " name no extension and are refused.
  if (!list.empty() && list.front() == '+') list.remove_prefix(1);
  return list.find_first_not_of(",; ") == std::string_view::npos ? "--types needs at least one extension" : "";
}
std::string storeOnlySite(SettingChanges& c, const std::string& v) {
  c.onlySite = v == "1";
  return "";
}
std::string storeBelowStart(SettingChanges& c, const std::string& v) {
  c.belowStart = v == "1";
  return "";
}
std::string storeUserAgent(SettingChanges& c, const std::string& v) {
  c.userAgent = v;
  return v.empty() || v.find_first_of("\r\n") != std::string::npos ? "--user-agent needs one line of text" : "";
}
std::string storeReferer(SettingChanges& c, const std::string& v) {
  c.referer = v;
  // An empty referrer is accepted; only a line break is refused.
  return v.find_first_of("\r\n") != std::string::npos ? "--referer takes one address" : "";
}
// List items end with ";" in the file: an address holding one cannot be kept.
std::string storeIgnore(SettingChanges& c, const std::string& v) {
  c.ignore.push_back(v);
  return v.empty() || v.find_first_of(";\r\n") != std::string::npos ? "--ignore takes one address without \";\"" : "";
}
std::string storeRequire(SettingChanges& c, const std::string& v) {
  c.require.push_back(v);
  return v.empty() || v.find_first_of(";\r\n") != std::string::npos ? "--require takes one address without \";\"" : "";
}

// Each row gives the name, the value's placeholder (nullptr for a switch), the help text, the
// project kinds it fits, whether it repeats, and its store function. The row order is both the
// order of processing and the order of the help text.
const SettingOption kSettingOptions[] = {
    {"--depth", "N", "crawl N folder levels below the start address's folder (0: no limit)", kSiteProjects, false,
     storeDepth},
    {"--streams", "N", "download N documents at once, 1 to 15", kBothKinds, false, storeStreams},
    {"--all-types", nullptr, "download every file found, whatever its type", kSiteProjects, false, storeAllTypes},
    {"--types", "LIST", "download only these extensions (\"html,css,svg\"); \"+svg\" adds to the lists",
     kSiteProjects, false, storeTypes},
    {"--timeout", "S", "give a document up after S seconds without an answer", kBothKinds, false, storeTimeout},
    {"--only-site", nullptr, "follow links on the start site only (\"--only-site 0\": any site)", kSiteProjects,
     false, storeOnlySite},
    {"--below-start", nullptr, "follow only links below the start address's folder", kSiteProjects, false,
     storeBelowStart},
    {"--user-agent", "TEXT", "the browser name sent with every request", kBothKinds, false, storeUserAgent},
    {"--referer", "URL", "the referrer sent with every request", kListProjects, false, storeReferer},
    {"--ignore", "URL", "never fetch this address (repeatable)", kSiteProjects, true, storeIgnore},
    {"--require", "URL", "fetch this address in any case (repeatable)", kSiteProjects, true, storeRequire},
};

const SettingOption* findOption(std::string_view name) {
  for (const auto& option : kSettingOptions)
    if (name == option.name) return &option;
  return nullptr;
}

std::vector<std::string> listItems(std::string_view text) {
  std::vector<std::string> items;
  std::string item;
  // The appended comma flushes the last item. One leading dot is dropped and empty items are
  // skipped, so "html, .css;;svg" gives html, css and svg.
  for (char ch : std::string(text) + ",") {
    if (ch == ',' || ch == ';' || ch == ' ') {
      if (!item.empty() && item.front() == '.') item.erase(0, 1);
      if (!item.empty()) items.push_back(item);
      item.clear();
    } else {
      item.push_back(ch);
    }
  }
  return items;
}

bool listHas(std::string_view list, const std::string& item) {
  for (const auto& present : project::ReadListValue(list))
    if (present == item) return true;
  return false;
}

// The category whose default list holds the extension; Other for any other extension.
int categoryOf(const std::string& extension) {
  const std::string lower = toLowerAscii(extension);
  for (int c = 0; c < 6; ++c)
    if (listHas(project::kFileTypeLines[c].defaultList, lower)) return c;
  return 5;
}

void applyTypes(const std::string& given, project::ProjectOptions& o) {
  std::string_view text = given;
  const bool adding = !text.empty() && text.front() == '+';
  if (adding) {
    text.remove_prefix(1);
  } else {
    // Without "+" the given list replaces all six lists; with "+" its extensions are added.
    for (auto& list : o.typeLists) list.clear();
  }
  for (const auto& extension : listItems(text)) {
    bool present = false;
    for (const auto& list : o.typeLists) present = present || listHas(list, extension);
    // An extension already in any list is skipped, so none appears twice. New ones get the ";"
    // that ends a list item.
    if (!present) o.typeLists[categoryOf(extension)] += extension + ";";
  }
  // Naming types always turns off downloading every file.
  o.downloadAllFiles = false;
}

void addUnique(std::vector<std::string>& list, const std::string& item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

// A required address without a scheme is taken as http://, as the options dialog does;
// an https:// address keeps its scheme.
std::string requiredAddress(const std::string& typed) {
  const std::string lower = toLowerAscii(typed);
  if (lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0) return typed;
  return "http://" + typed;
}

}  // namespace

std::span<const SettingOption> settingOptions() { return kSettingOptions; }

Result<SettingChanges> takeSettingChanges(Arguments& args) {
  SettingChanges changes;
  for (const auto& option : kSettingOptions) {
    std::vector<std::string> values;
    if (option.valueName == nullptr) {
      // takeSwitch gives nothing when the switch is absent, and otherwise on or off, stored as "1"
      // or "0".
      if (auto on = args.takeSwitch(option.name)) values.push_back(*on ? "1" : "0");
    } else if (option.repeatable) {
      values = args.takeAll(option.name);
    } else if (auto value = args.take(option.name)) {
      values.push_back(*value);
    }
    // An error recorded while taking arguments ends the parse before this option's values are
    // stored.
    if (!args.error().empty()) return makeError(ErrorCode::Refused, args.error());
    for (const auto& value : values)
      if (std::string problem = option.store(changes, value); !problem.empty())
        return makeError(ErrorCode::Refused, problem);
    // given lists each option that had values, once and in table order; checkKind reads it.
    if (!values.empty()) changes.given.push_back(option.name);
  }
  // "--all-types 0" together with --types is accepted; only switching all types on contradicts a
  // list.
  if (changes.types && changes.allTypes.value_or(false))
    return makeError(ErrorCode::Refused, "--all-types and --types contradict each other");
  return changes;
}

Status checkKind(const SettingChanges& changes, bool siteProject) {
  for (const auto& name : changes.given) {
    const SettingOption* option = findOption(name);
    // Names not in the table are passed over; the message names the kind the option does fit.
    if (option && !(option->kinds & (siteProject ? kSiteProjects : kListProjects)))
      return makeError(ErrorCode::Refused, name + (siteProject ? " applies to known-links projects only"
                                                               : " applies to site projects only"));
  }
  return Status::success();
}

Status applySettingChanges(const SettingChanges& changes, project::ProjectFileOptions& file) {
  const bool site = file.kind == project::kKindSite;
  if (auto s = checkKind(changes, site); !s) return s;
  project::ProjectOptions& o = file.options;
  if (changes.depth) {
    // The limit counts the "/" of a document's address: the start folder's own count
    // ("http://host/" has 3) less 1, plus the levels below it.
    const auto start = project::normalizeStartAddress(o.typedStartAddress);
    // Example: if depthLimitFor gives 5, startLevel is 2 and --depth 3 stores 5. --depth 0 stores
    // 65535, and larger sums are clamped to 65535.
    const std::int64_t startLevel = static_cast<std::int64_t>(project::depthLimitFor(start.url)) - 3;
    const std::int64_t level = *changes.depth == 0 ? kMaxLevel : std::min(kMaxLevel, startLevel + *changes.depth);
    o.scanLevel = std::to_string(level);
  }
  // Each setting changes only when its option was given; the others keep the file's values.
  if (changes.streams) o.threads = *changes.streams;
  if (changes.allTypes) o.downloadAllFiles = *changes.allTypes;
  if (changes.types) applyTypes(*changes.types, o);
  if (changes.timeoutSec) o.timeoutSec = *changes.timeoutSec;
  if (changes.onlySite) o.onlyFromSite = *changes.onlySite;
  if (changes.belowStart) o.scanOnDeep = *changes.belowStart;
  if (changes.userAgent) o.userAgent = *changes.userAgent;
  if (changes.referer) o.referer = *changes.referer;
  for (const auto& address : changes.ignore) addUnique(o.ignoreList, address);
  for (const auto& address : changes.require) addUnique(o.requiredList, requiredAddress(address));
  // The count is checked after the additions. On this error changeProjectSettings returns before
  // rewriting, so the file keeps its old list.
  if (o.requiredList.size() > kRequiredCapacity)
    return makeError(ErrorCode::Refused, "a project keeps at most 1000 required addresses");
  return Status::success();
}

Status changeProjectSettings(const std::string& path, const SettingChanges& changes,
                             const settings::PasswordProtector& protector) {
  auto file = project::readProjectOptions(path, protector);
  if (!file) return file.error();
  if (auto s = applySettingChanges(changes, *file); !s) return s;
  // The options are rewritten before the queue is touched, so a failure to read the crawl state
  // leaves the new options in place.
  if (auto s = project::rewriteProjectOptions(path, file->kind, file->options, protector); !s) return s;
  if (changes.require.empty()) return Status::success();

  // Required addresses join a recorded queue as waiting entries. A queue that is still
  // empty is left so: the next run begins with the start page.
  project::ProjectSettings paths;
  paths.projectPath = path;
  model::UrlQueue queue;
  if (auto s = project::ReadCrawlState(paths.crawlStatePath(), queue, {}); !s) return s;
  if (queue.count() == 0) return Status::success();
  for (const auto& typed : changes.require) {
    const std::string address = requiredAddress(typed);
    if (!queue.find(address)) queue.appendRaw(address, model::kWaiting);
  }
  return project::WriteCrawlState(paths.crawlStatePath(), queue, false);
}

std::string settingOptionsHelp(unsigned kinds) {
  std::string out;
  for (const auto& option : kSettingOptions) {
    if (!(option.kinds & kinds)) continue;
    std::string head = std::string("  ") + option.name + (option.valueName ? std::string(" ") + option.valueName : "");
    // Heads shorter than 24 characters are padded to 24 so that the help texts line up; longer
    // heads put the help on the next line, indented by 24.
    if (head.size() < 24) head.resize(24, ' ');
    else head += "\n" + std::string(24, ' ');
    out += head + option.help + "\n";
  }
  return out;
}

}  // namespace korvex::cli
