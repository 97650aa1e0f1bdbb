// The connection settings in the settings file: start-up reading, the connection dialog's
// reading and OK, the program-settings dialog's OK, and the proxy password kept only in
// its protected form.
#include "settings/connection_settings.h"

#include <gtest/gtest.h>

#include "common/file_io.h"
#include "settings/password_protection.h"
#include "settings/program_settings.h"
#include "support/temp_folder.h"

namespace korvex::settings {
namespace {

using test::TempFolder;

// Each test gets a fresh temporary folder holding korvex.ini and secret.key. Members are built in
// declaration order, so m_dir exists before m_ini and m_protector call m_dir.file on it; moving
// m_dir below them would hand them paths in a folder not yet made.
class ConnectionSettingsTest : public ::testing::Test {
 protected:
  // Returns the raw file bytes, or an empty string when the file cannot be read. A search for the
  // clear password then finds nothing on a missing file instead of failing on an empty optional.
  std::string fileText() const {
    auto text = readWholeFile(m_ini.path());
    return text ? *text : std::string();
  }
  // Reads one key of the kSaveInternetSettings section, where every connection value lives.
  std::string value(std::string_view key) const { return m_ini.readText(kSaveInternetSettings, key); }

  TempFolder m_dir;
  ProgramSettings m_ini{m_dir.file("korvex.ini")};
  PasswordProtector m_protector{m_dir.file("secret.key")};
};

// Table-driven start-up read. Each case starts from a deleted file, so no value leaks from one
// case into the next.
TEST_F(ConnectionSettingsTest, StartUpReadsWhatTheFileHolds) {
  struct Case {
    const char* name;
    std::vector<SettingValue> file;
    std::string activeEntry;
    std::vector<std::string> dialList;
    int attempts, interval;
    bool proxy;
    std::string host;
    long port;
  };
  // Cases, traced. With kParam "0", the proxy keys are present yet read as defaults. With active
  // connect "#", dial kol 7 still gives 0 attempts, because dial counts are kept only for a
  // dialled entry. A list of two entries (A, B) makes "A" active even though active connect says
  // "Other". kPerebor alone sizes the list. Port 70000 lies past 65535 and reads as 0.
  const Case cases[] = {
      {"nothing stored", {}, "", {}, 0, 0, false, "", 0},
      {"param off ignores the rest",
       {{kSaveInternetSettings, kParam, "0"}, {kSaveInternetSettings, kActiveConnect, "#"},
        {kSaveInternetSettings, kProxy, "1"}, {kSaveInternetSettings, kProxyName, "p"}},
       "", {}, 0, 0, false, "", 0},
      {"existing connection",
       {{kSaveInternetSettings, kParam, "1"}, {kSaveInternetSettings, kActiveConnect, "#"},
        {kSaveInternetSettings, kDialKol, "7"}},
       "#", {}, 0, 0, false, "", 0},
      {"one entry",
       {{kSaveInternetSettings, kParam, "1"}, {kSaveInternetSettings, kActiveConnect, "Modem"},
        {kSaveInternetSettings, kDialKol, "3"}, {kSaveInternetSettings, kDialBetween, "9"},
        {kSaveInternetSettings, kProxy, "1"}, {kSaveInternetSettings, kProxyName, "proxy.lan"},
        {kSaveInternetSettings, kProxyPort, "3128"}},
       "Modem", {}, 3, 9, true, "proxy.lan", 3128},
      {"a list makes its first entry active whatever active connect says",
       {{kSaveInternetSettings, kParam, "1"}, {kSaveInternetSettings, kActiveConnect, "Other"},
        {kSaveInternetSettings, kRazmPerebor, "2"}, {kSaveInternetSettings, "perebor#1", "A"},
        {kSaveInternetSettings, "perebor#2", "B"}, {kSaveInternetSettings, kDialKol, "2"}},
       "A", {"A", "B"}, 2, 0, false, "", 0},
      {"only the dialog's count key",
       {{kSaveInternetSettings, kParam, "1"}, {kSaveInternetSettings, kPerebor, "1"},
        {kSaveInternetSettings, "perebor#1", "Solo"}},
       "Solo", {"Solo"}, 0, 0, false, "", 0},
      {"a port out of range reads as 0",
       {{kSaveInternetSettings, kParam, "1"}, {kSaveInternetSettings, kActiveConnect, "#"},
        {kSaveInternetSettings, kProxy, "1"}, {kSaveInternetSettings, kProxyName, "h"},
        {kSaveInternetSettings, kProxyPort, "70000"}},
       "#", {}, 0, 0, true, "h", 0},
  };
  // The removeFile result is ignored on purpose: the first pass has no file to remove.
  for (const auto& c : cases) {
    (void)removeFile(m_ini.path());
    // The "nothing stored" case writes nothing, so the load runs on a missing file and must give
    // all defaults.
    if (!c.file.empty()) {
      ASSERT_TRUE(m_ini.writeTexts(c.file)) << c.name;
    }
    const ConnectionSettings s = loadConnectionSettings(m_ini);
    EXPECT_EQ(s.activeEntry, c.activeEntry) << c.name;
    EXPECT_EQ(s.dialList, c.dialList) << c.name;
    EXPECT_EQ(s.dialAttempts, c.attempts) << c.name;
    EXPECT_EQ(s.dialInterval, c.interval) << c.name;
    EXPECT_EQ(s.proxyEnabled, c.proxy) << c.name;
    EXPECT_EQ(s.proxyHost, c.host) << c.name;
    EXPECT_EQ(s.proxyPort, c.port) << c.name;
    // Start-up never fills the proxy password, whatever the file holds; only the dialog read
    // decodes it.
    EXPECT_TRUE(s.proxyPassword.empty()) << c.name << ": the log-in is read only at a start";
  }
}

TEST_F(ConnectionSettingsTest, DialogRoundTripKeepsEveryValueAndNeverThePasswordInClear) {
  // kParam is set first. As the test at 132 shows, without it a dialog save of a dialled entry
  // writes nothing at all.
  ASSERT_TRUE(m_ini.writeFlag(kSaveInternetSettings, kParam, true));
  ConnectionSettings s;
  s.storeInFile = true;
  s.dialList = {"Mobile", "DSL"};
  s.activeEntry = "Mobile";
  s.dialAttempts = 4;
  s.dialInterval = 12;
  s.proxyEnabled = true;
  s.proxyHost = "127.0.0.1";
  s.proxyPort = 8080;
  s.proxyLogin = "walker";
  s.proxyPassword = "s3cret-proxy-pass";
  ASSERT_TRUE(saveConnectionDialogSettings(m_ini, m_protector, s));

  // The clear password must appear nowhere in the file bytes, not only under its own key.
  EXPECT_EQ(fileText().find("s3cret-proxy-pass"), std::string::npos);
  // rfind with position 0 works as a starts-with check: the stored value must begin with
  // kProtectedMarker.
  EXPECT_EQ(value(kProxyPassword).rfind(std::string(kProtectedMarker), 0), 0u);
  // Both list-size keys are written with the list length, 2. Start-up accepts either key, as the
  // "only the dialog's count key" case shows.
  EXPECT_EQ(value(kPerebor), "2");
  EXPECT_EQ(value(kRazmPerebor), "2");

  // The read goes back through the same protector, which must turn the marked value into the
  // original text.
  const ConnectionSettings back = readConnectionDialogSettings(m_ini, m_protector);
  EXPECT_EQ(back.dialList, s.dialList);
  EXPECT_EQ(back.activeEntry, "Mobile");
  EXPECT_EQ(back.dialAttempts, 4);
  EXPECT_EQ(back.dialInterval, 12);
  EXPECT_TRUE(back.proxyEnabled);
  EXPECT_EQ(back.proxyHost, "127.0.0.1");
  EXPECT_EQ(back.proxyPort, 8080);
  EXPECT_EQ(back.proxyLogin, "walker");
  EXPECT_EQ(back.proxyPassword, "s3cret-proxy-pass");
  // Start-up agrees with the dialog on the list.
  EXPECT_EQ(loadConnectionSettings(m_ini).dialList, s.dialList);
}

// A value without kProtectedMarker is handed back unchanged, so files that hold the password in
// plain form still load.
TEST_F(ConnectionSettingsTest, APlainPasswordOfAnOlderFileIsReadAsItStands) {
  ASSERT_TRUE(m_ini.writeTexts({{kSaveInternetSettings, kParam, "1"},
                                {kSaveInternetSettings, kProxy, "1"},
                                {kSaveInternetSettings, kProxyPassword, "plain-old"}}));
  EXPECT_EQ(readConnectionDialogSettings(m_ini, m_protector).proxyPassword, "plain-old");
}

// storeInFile is left at its default here. A dialled entry then leaves the file uncreated, and the
// proxy and password fields are dropped.
TEST_F(ConnectionSettingsTest, WithoutParamOnlyTheExistingConnectionChoiceIsWritten) {
  ConnectionSettings dial;
  dial.activeEntry = "Modem";
  dial.dialAttempts = 3;
  dial.proxyEnabled = true;
  dial.proxyHost = "h";
  dial.proxyPassword = "pw";
  ASSERT_TRUE(saveConnectionDialogSettings(m_ini, m_protector, dial));
  // The file text is streamed only as a diagnostic if the file unexpectedly exists.
  EXPECT_FALSE(m_ini.exists()) << fileText();

  // "#" (an existing connection) is still written without storeInFile, together with the skip
  // flag. The proxy keys stay absent, and value() returns "" for an absent key.
  ConnectionSettings existing;
  existing.activeEntry = "#";
  existing.skipConnectionCheck = true;
  existing.proxyEnabled = true;
  existing.proxyHost = "h";
  ASSERT_TRUE(saveConnectionDialogSettings(m_ini, m_protector, existing));
  EXPECT_EQ(value(kActiveConnect), "#");
  EXPECT_EQ(value(kCancelAutoping), "1");
  EXPECT_EQ(value(kProxy), "");
  EXPECT_EQ(value(kProxyName), "");
}

// The first save stores a full proxy. Saving again with the proxy off must overwrite every proxy
// key, not leave the old host, login or password behind.
TEST_F(ConnectionSettingsTest, ProxyOffEmptiesTheStoredProxy) {
  ConnectionSettings s;
  s.storeInFile = true;
  s.activeEntry = "#";
  s.proxyEnabled = true;
  s.proxyHost = "h";
  s.proxyPort = 1;
  s.proxyLogin = "l";
  s.proxyPassword = "p";
  ASSERT_TRUE(saveConnectionDialogSettings(m_ini, m_protector, s));
  s.proxyEnabled = false;
  ASSERT_TRUE(saveConnectionDialogSettings(m_ini, m_protector, s));
  EXPECT_EQ(value(kProxy), "0");
  EXPECT_EQ(value(kProxyName), "");
  // The port and the flag are written as "0" rather than emptied, so a later numeric read yields
  // 0.
  EXPECT_EQ(value(kProxyPort), "0");
  EXPECT_EQ(value(kProxyLogin), "");
  EXPECT_EQ(value(kProxyPassword), "");
}

// The program-settings OK saves what start-up later reads. The save itself turns storeInFile on,
// and zero dial counts on a dialled entry become kDefaultDialAttempts and kDefaultDialInterval.
// "listed" asks for "B", but start-up makes the list's first entry "A" active. For "#" the counts
// read back as 0.
TEST_F(ConnectionSettingsTest, ProgramSettingsOkWritesWhatStartUpReads) {
  struct Case {
    const char* name;
    ConnectionSettings settings;
    std::string activeEntry;
    int attempts, interval;
  };
  ConnectionSettings listed;
  listed.dialList = {"A", "B"};
  listed.activeEntry = "B";
  ConnectionSettings single;
  single.activeEntry = "Modem";
  single.dialAttempts = 2;
  ConnectionSettings existing;
  existing.activeEntry = "#";
  existing.skipConnectionCheck = true;
  const Case cases[] = {
      {"list with defaults", listed, "A", kDefaultDialAttempts, kDefaultDialInterval},
      {"one entry", single, "Modem", 2, kDefaultDialInterval},
      {"existing", existing, "#", 0, 0},
  };
  // Each case is copied by value; a const reference would work just as well.
  for (auto c : cases) {
    (void)removeFile(m_ini.path());
    ASSERT_TRUE(saveInternetSettings(m_ini, c.settings)) << c.name;
    const ConnectionSettings back = loadConnectionSettings(m_ini);
    EXPECT_TRUE(back.storeInFile) << c.name;
    EXPECT_EQ(back.activeEntry, c.activeEntry) << c.name;
    EXPECT_EQ(back.dialList, c.settings.dialList) << c.name;
    EXPECT_EQ(back.dialAttempts, c.attempts) << c.name;
    EXPECT_EQ(back.dialInterval, c.interval) << c.name;
  }
  // The loop leaves the last case, "existing" with skipConnectionCheck, in the file. This checks
  // that the skip flag survived the save.
  EXPECT_TRUE(loadConnectionSettings(m_ini).skipConnectionCheck);
}

// advanceDialList moves activeEntry to the entry after it and wraps at the end. Starting at A: B,
// C, A, B gives "BCAB". With an empty list, activeEntry is left as it was.
TEST(ConnectionSettingsRotation, TheDialListTurnsRound) {
  ConnectionSettings s;
  s.dialList = {"A", "B", "C"};
  s.activeEntry = "A";
  std::string seen;
  for (int i = 0; i < 4; ++i) {
    s.advanceDialList();
    seen += s.activeEntry;
  }
  EXPECT_EQ(seen, "BCAB");
  ConnectionSettings none;
  none.activeEntry = "X";
  none.advanceDialList();
  EXPECT_EQ(none.activeEntry, "X");
}

}  // namespace
}  // namespace korvex::settings
