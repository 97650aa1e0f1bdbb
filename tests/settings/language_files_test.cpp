// The supplied language files: every entry the program shows is present in all three
// languages, the Russian captions match the dialogs' own wording, the files keep their
// format and code pages and match their UTF-8 sources; the page-type list is sane.
#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/file_io.h"
#include "common/language_texts.h"
#include "common/text.h"
#include "settings/language_table.h"
#include "support/test_paths.h"

namespace korvex::settings {
namespace {

// Built once at static start-up from testDataDir(). The trailing slash lets file names be appended
// directly.
const std::string kLanguageDir = std::string(testDataDir()) + "/Language/";

struct LanguageFile {
  const char* name;
  const char* codePage;
};
// Each supplied file with the code page its bytes are in. iconv uses these names to convert the
// UTF-8 sources for comparison.
constexpr LanguageFile kFiles[] = {{"rus", "CP1251"}, {"eng", "ASCII"}, {"grm", "CP1252"}};

// Converts UTF-8 text into `codePage`; "<unconvertible>" when a character has no place there.
std::string fromUtf8(const std::string& text, const char* codePage) {
  // The unique_ptr with iconv_close as deleter closes the descriptor on each of the early returns
  // below.
  std::unique_ptr<void, int (*)(iconv_t)> cd(iconv_open(codePage, "UTF-8"), iconv_close);
  // iconv_open reports failure as (iconv_t)-1. Returning a marker text makes every comparison fail
  // visibly instead of crashing.
  if (cd.get() == reinterpret_cast<iconv_t>(-1)) return "<no iconv>";
  // iconv takes non-const char pointers, so the input is copied into a buffer it may advance
  // through.
  std::string in = text;
  // The targets here are single-byte code pages, so the output never needs more bytes than the
  // UTF-8 input. Twice the size plus 4 leaves spare room.
  std::string out(text.size() * 2 + 4, '\0');
  char* inPtr = in.data();
  char* outPtr = out.data();
  std::size_t inLeft = in.size();
  std::size_t outLeft = out.size();
  // A single call converts everything. Any failure, such as a character with no place in the code
  // page or a cut-off sequence, returns (size_t)-1 and yields the marker text.
  if (iconv(cd.get(), &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) return "<unconvertible>";
  // outLeft is the unused tail. For "abc" the buffer is 10 bytes, outLeft ends at 7, and the
  // result is cut to 3 bytes.
  out.resize(out.size() - outLeft);
  return out;
}

// EXPECT rather than ASSERT: a file that fails to load still returns its (empty) table, so the
// test goes on and names every missing entry. describe() is called only when there is an error.
LanguageTable load(const char* name) {
  LanguageTable table;
  auto status = table.loadLanguageFile(kLanguageDir + name + ".lng");
  EXPECT_TRUE(status) << name << ": " << (status ? "" : status.error().describe());
  return table;
}

// The entries each window and message uses, by section.
struct EntryRange {
  // first and last are inclusive; section counts headers from 1.
  int section, first, last;
};
// Kept in section order. A range like {4, 0, 21} starts at index 0, because entry numbers count
// lines after the header from 0.
constexpr EntryRange kUsedEntries[] = {
    {1, 3, 12},    {1, 16, 19},   {1, 21, 22},   {1, 31, 40},   {1, 42, 65},   {1, 68, 76},   {1, 79, 80},
    {1, 82, 84},   {1, 86, 86},   {1, 88, 89},   {1, 93, 100},  {1, 104, 105}, {1, 111, 111}, {1, 115, 115},
    {1, 117, 119}, {1, 121, 127}, {1, 129, 132}, {1, 134, 136}, {1, 138, 138}, {1, 140, 162}, {1, 164, 174},
    {1, 179, 205}, {1, 211, 233}, {2, 2, 2},     {2, 16, 16},   {2, 89, 89},   {2, 94, 99},   {2, 106, 106},
    {2, 109, 111}, {3, 8, 13},    {4, 0, 21},    {5, 6, 8},     {5, 28, 34},   {6, 0, 2},     {6, 6, 9},
    {7, 0, 2},     {7, 4, 24},    {7, 26, 26},   {9, 0, 4},     {10, 0, 3},    {10, 5, 10},   {10, 12, 14},
    {11, 5, 6},    {14, 0, 36},   {16, 0, 0},    {16, 2, 2},    {16, 5, 5},    {16, 7, 9},    {16, 12, 33},
};

// Each file is checked against every range, so one missing text shows up once per language that
// lacks it.
TEST(LanguageFiles, EveryUsedEntryHasATextInEveryLanguage) {
  for (const auto& file : kFiles) {
    LanguageTable table = load(file.name);
    for (const auto& range : kUsedEntries)
      for (int i = range.first; i <= range.last; ++i)
        EXPECT_FALSE(table.entry(range.section, i).empty()) << file.name << " " << range.section << ":" << i;
  }
}

struct Caption {
  int section, index;
  const char* text;  // UTF-8
};
// Captions the windows are drawn with in Russian; the Russian file must hold them as they stand.
const Caption kRussianCaptions[] = {
    {1, 3, "Проект"}, {1, 4, "Создать новый "}, {1, 5, "проект..."}, {1, 6, "Открыть проект"},
    {1, 7, "Сохранить проект"}, {1, 8, "Удалить проект"}, {1, 9, "Настройки проекта"}, {1, 10, "Настройки"},
    {1, 11, "Соединение"}, {1, 12, "Планировщик заданий"}, {1, 16, "Помощь"}, {1, 17, "О программе"},
    {1, 18, "Зайти на сайт"}, {1, 19, "Написать письмо"}, {1, 21, "Скачать веб-сайт целиком или частично"},
    {1, 22, "Скачать документы по известным ссылкам"}, {1, 32, "Выход"}, {1, 104, "Последние проекты..."},
    {1, 117, "Прервать закачку данного потока"}, {1, 121, "Создать CHM-архив"},
    {1, 141, "Получить список найденных ссылок"}, {1, 146, "Сменить кодировку скачанных документов"},
    {1, 150, "Скачать сайт при помощи Korvex"}, {1, 151, "Запустить мастер создания проекта"}, {1, 164, "Старт"},
    {1, 165, "Стоп"}, {1, 167, "Настройки"}, {1, 168, "Слежение за буфером обмена"}, {1, 169, "Создать ZIP-архив"},
    {1, 189, "Утилиты"}, {1, 190, "Помощь"}, {1, 191, "Выход"}, {1, 192, "Адрес:"}, {1, 193, "Избранное IE"},
    {1, 194, "Открыть файл"}, {1, 195, "Свойства обозревателя"}, {1, 196, "Работать автономно"},
    {1, 197, "Размер шрифта"}, {1, 198, "Показывать картинки"}, {1, 199, "Самый крупный"}, {1, 200, "Крупный"},
    {1, 201, "Средний"}, {1, 202, "Мелкий"}, {1, 203, "Самый мелкий"}, {1, 204, "Экспортировать проект..."},
    {1, 211, "Управление"}, {1, 212, "Запустить проект"}, {1, 213, "Остановить проект"},
    {1, 214, "Настройки программы"}, {1, 215, "Настройки соединения"}, {1, 216, "Скрыть вспомогательную панель"},
    {1, 217, "Диспетчер очереди"}, {1, 218, "Запустить локализацию"}, {1, 219, "Создать проект"},
    {1, 220, "Запустить проект с докачкой недокачанных документов"}, {1, 221, "Подписаться на новости"},
    {4, 1, "Связь устанавливает программа"}, {4, 2, "Связь уже установлена"}, {4, 6, "Работать через прокси"},
    {4, 9, "Отмена"}, {4, 14, "Отменить принудительную проверку соединения"},
    {6, 1, "Дата запуска проекта:"}, {6, 2, "Время запуска проекта:"},
    {6, 6, "После завершения задания выключить питание компьютера"}, {6, 8, "Отмена"},
    {6, 9, "Время завершения проекта:"},
    {9, 2, "Логин:"}, {9, 3, "Пароль:"}, {9, 4, "Отмена"},
    {10, 1, "Мастер создания проектов"}, {10, 2, "Открыть проект"}, {10, 3, "Последние проекты"},
    {10, 5, "Настройки программы"}, {10, 6, "Больше не показывать это окно"}, {10, 13, "Что нового в версии"},
    {14, 1, "Общие"}, {14, 2, "Интеграция"}, {14, 3, "Ограничения"}, {14, 4, "Поведение окон"},
    {14, 11, "Оповещения"}, {14, 21, "Открывать скачанные страницы"}, {14, 22, "Встроенным браузером"},
    {14, 25, "Браузером поумолчанию"}, {14, 26, "Остановить скачивание если:"},
    {14, 27, "На диске осталось места меньше"}, {14, 28, "Мб. (0 - без ограничений) "}, {14, 29, "Скачано больше"},
    {14, 30, "документов (0 - без ограничений)"}, {14, 36, "Язык интерфейса"},
    {16, 2, "Редактировать"}, {16, 5, "Копировать"}, {16, 7, "Выделить все"}, {16, 8, "Интертировать выделение"},
    {16, 12, "Отмена"}, {16, 13, "Ok"}, {16, 14, "Легенда"}, {16, 15, "Документ успешно скачен"},
    {16, 16, "Идет закачка документа"}, {16, 17, "Ссылка не работает"}, {16, 18, "Закачка прервана пользователем"},
    {16, 19, "Документа в очереди на скачивание"}, {16, 20, "Размер вне допускаемого диаразона"},
    {16, 21, "Истек интервал ожидания"}, {16, 22, "Статистика"}, {16, 31, "В начало списка"},
    {16, 32, "В конец списка"}, {16, 33, "Удалить выбранное"},
};

// The Russian file is CP1251, so each UTF-8 literal is converted before a byte-for-byte compare. A
// caption differing by one character or one trailing blank fails.
TEST(LanguageFiles, RussianCaptionsAsTheWindowsShowThem) {
  LanguageTable table = load("rus");
  for (const auto& c : kRussianCaptions)
    EXPECT_EQ(table.entry(c.section, c.index), fromUtf8(c.text, "CP1251")) << c.section << ":" << c.index << " " << c.text;
}

// The English and German names are compared as given, which works only because they are pure ASCII
// and so the same bytes in ASCII and CP1252.
TEST(LanguageFiles, ContextMenuEntryNamesMatchTheLanguageSwitch) {
  // Start-up registers entry 1:150, a language switch the fixed name: both must agree.
  const std::pair<const char*, std::string> names[] = {
      {"rus", fromUtf8("Скачать сайт при помощи Korvex", "CP1251")},
      {"eng", "Download web-site by Korvex"},
      {"grm", "Web-Seite mit Hilfe des Programms Korvex herunterladen"},
  };
  for (const auto& [file, name] : names) EXPECT_EQ(load(file).entry(1, 150), name) << file;
}

// Every LF must follow a CR and every CR must precede an LF, which means CRLF only. The English
// file must also be 7-bit.
TEST(LanguageFiles, FormatSectionsAndCodePages) {
  for (const auto& file : kFiles) {
    auto bytes = readWholeFile(kLanguageDir + file.name + ".lng");
    ASSERT_TRUE(bytes) << file.name;
    for (std::size_t i = 0; i < bytes->size(); ++i) {
      char c = (*bytes)[i];
      if (c == '\n') {
        // ASSERT ends the whole test at the first bad byte, so any later files go unchecked until
        // it is mended.
        ASSERT_TRUE(i > 0 && (*bytes)[i - 1] == '\r') << file.name << ": bare LF at byte " << i;
      }
      if (c == '\r') {
        ASSERT_TRUE(i + 1 < bytes->size() && (*bytes)[i + 1] == '\n') << file.name << ": bare CR at " << i;
      }
      if (std::string_view(file.name) == "eng") {
        ASSERT_LT(static_cast<unsigned char>(c), 0x80) << file.name << ": byte " << i;
      }
    }
    // Headers as the loader sees them: a line with "[" that does not directly follow a header.
    std::vector<std::string> headers;
    // Mirrors the loader. Any line containing '[' is a header unless the line before was a header.
    // Given "[a]", "[b]", only "[a]" counts, and "[b]" becomes entry 0.
    bool afterHeader = false;
    for (const auto& line : splitLines(*bytes)) {
      bool header = !afterHeader && line.find('[') != std::string::npos;
      if (header) headers.push_back(line);
      afterHeader = header;
    }
    // The order fixes the section numbers: [form_connect] is 4, [program_settings] 14,
    // [url_manager] 16, and "[unused]" holds places 8 and 15. Inserting or dropping a header
    // shifts every later section's number.
    const std::vector<std::string> expected = {
        "[form_main]", "[pr_options]", "[form_new_project]", "[form_connect]", "[form_loadURLs]",
        "[form_scheduler]", "[form_about]", "[unused]", "[form_autentify]", "[form_start]",
        "[form_pr_wizard]", "[create_pr]", "[decode]", "[program_settings]", "[unused]", "[url_manager]"};
    EXPECT_EQ(headers, expected) << file.name;
  }
}

// The committed files are generated from UTF-8 sources (source/make_lng.py); they must agree.
TEST(LanguageFiles, MatchTheirSources) {
  // Source format: a line starting with '[' opens the next section; every other non-empty line is
  // "index#text".
  for (const auto& file : kFiles) {
    LanguageTable table = load(file.name);
    auto source = readWholeFile(kLanguageDir + "source/" + file.name + ".txt");
    ASSERT_TRUE(source) << file.name;
    // Starts at 0 so that the first header makes it 1, matching the table's section numbering.
    int section = 0;
    int entries = 0;
    for (const auto& line : splitLines(*source)) {
      if (line.empty()) continue;
      if (line.front() == '[') {
        ++section;
        continue;
      }
      auto hash = line.find('#');
      ASSERT_NE(hash, std::string::npos) << line;
      // The index comes from the source line. A non-numeric prefix makes stoi throw, and gtest
      // reports that as a failure.
      int index = std::stoi(line.substr(0, hash));
      // Only the first '#' splits the line, so a '#' inside the text is kept. The text is
      // converted to this file's code page before comparing.
      EXPECT_EQ(table.entry(section, index), fromUtf8(line.substr(hash + 1), file.codePage))
          << file.name << " " << section << ":" << index;
      ++entries;
    }
    // Exactly 16 headers. More than 300 entries guards against a source that parses but is mostly
    // empty.
    EXPECT_EQ(section, 16) << file.name;
    EXPECT_GT(entries, 300) << file.name;
  }
}

// The named ids (common/language_texts.h, made by source/make_text_names.py) find the
// English texts their names were made from, in every section: a section counted wrongly
// or a header left behind by an edit of the files shows here.
TEST(LanguageFiles, NamedTextsFindTheirEnglishTexts) {
  const LanguageTable english = load("eng");
  const struct {
    TextId id;
    const char* text;
  } cases[] = {
      {texts::kProjectInFormMain, "project..."},
      {texts::kDownloadFinished, "Download finished"},
      {texts::kFullStop, "."},
      {texts::kBytesS, " bytes/s"},
      {texts::kNewProjectInFormNewProject, "New project"},
      {texts::kTheStartAddressMustNotContain, "The start address must not contain spaces."},
      {texts::kWelcomeToKorvex, "Welcome to Korvex"},
      {texts::kRemove, "Remove"},
      {texts::kQueueManagerInUrlManager, "Queue manager"},
  };
  // entry(TextId) looks up by the id's section and entry. A section counted off by one would
  // return a different text.
  for (const auto& c : cases) EXPECT_EQ(english.entry(c.id), c.text) << c.id.section << ":" << c.id.entry;
}

// parser.db lists the page-type extensions, one per line.
TEST(PageTypes, OneLowerCaseExtensionPerLine) {
  auto bytes = readWholeFile(std::string(testDataDir()) + "/Data/parser.db");
  ASSERT_TRUE(bytes);
  // The first line break must be the LF of a CRLF; only the first break is checked this way.
  EXPECT_EQ(bytes->find('\n'), bytes->find("\r\n") + 1);
  auto lines = splitLines(*bytes);
  // Each of these extensions must appear as a whole line, not merely as part of a longer one.
  for (const auto& ext : {"htm", "html", "shtml", "php", "asp", "aspx", "jsp", "cfm", "stm"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), ext), lines.end()) << ext;
  // No blank lines. Only lowercase ASCII letters and digits, so no dot, capital or stray blank can
  // enter.
  for (const auto& line : lines) {
    ASSERT_FALSE(line.empty());
    for (char c : line) EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) << line;
  }
}

}  // namespace
}  // namespace korvex::settings
