// What the database takes from the process's environment.

#include "editor/vstidb/HostEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcessEnvironment>

namespace {

// Starts from an empty environment with only HOME set, so results do not depend on the variables
// of the process running the tests.
QProcessEnvironment environmentWith(std::initializer_list<std::pair<const char*, const char*>> variables)
{
    QProcessEnvironment environment;
    environment.insert("HOME", "/home/mira");
    for (const auto& [name, value] : variables)
        environment.insert(QLatin1String(name), QString::fromUtf8(value));
    return environment;
}

TEST(HostEnvironment, DefaultsOfALinuxSystem)
{
    // The second argument is the folder the tool is expected in; toolPath is that folder plus
    // "/vif_zenoa_zenob".
    const VSTiHostEnvironment env = vstidb::hostEnvironmentFrom(environmentWith({}), "/usr/share/zeno");
    EXPECT_EQ(env.homeDir, "/home/mira");
    EXPECT_EQ(env.configHome, "/home/mira/.config");
    EXPECT_EQ(env.applicationsRoot, "/opt");
    EXPECT_EQ(env.systemVST3Folders, (QStringList{"/usr/local/lib/vst3", "/usr/lib/vst3", "/home/mira/.vst3"}));
    // VST 2 defaults: the home folder's .vst and .lxvst first, then /usr/local/lib, then /usr/lib.
    EXPECT_EQ(env.linuxVST2Folders, (QStringList{"/home/mira/.vst", "/home/mira/.lxvst", "/usr/local/lib/vst",
                                                 "/usr/local/lib/lxvst", "/usr/lib/vst", "/usr/lib/lxvst"}));
    // The Linux VST 3 list puts the home folder first, unlike systemVST3Folders above.
    EXPECT_EQ(env.linuxVST3Folders, (QStringList{"/home/mira/.vst3", "/usr/local/lib/vst3", "/usr/lib/vst3"}));
    EXPECT_EQ(env.toolPath, "/usr/share/zeno/vif_zenoa_zenob");
    EXPECT_EQ(env.toolTimeoutMs, 60000);
}

TEST(HostEnvironment, ConfigurationHomeFromTheVariableWhenAbsolute)
{
    // A trailing slash is dropped; a relative or empty value falls back to HOME plus "/.config".
    EXPECT_EQ(vstidb::hostEnvironmentFrom(environmentWith({{"XDG_CONFIG_HOME", "/srv/cfg/"}}), "/r").configHome,
              "/srv/cfg");
    EXPECT_EQ(vstidb::hostEnvironmentFrom(environmentWith({{"XDG_CONFIG_HOME", "cfg"}}), "/r").configHome,
              "/home/mira/.config");
    EXPECT_EQ(vstidb::hostEnvironmentFrom(environmentWith({{"XDG_CONFIG_HOME", ""}}), "/r").configHome,
              "/home/mira/.config");
}

TEST(HostEnvironment, PluginPathVariablesReplaceTheDefaults)
{
    // Each variable is split on ':'. Empty, relative and "~other" pieces are dropped, "~" and "~/"
    // are expanded with HOME, trailing slashes are removed, and VST_PATH's folders come before
    // LXVST_PATH's.
    const VSTiHostEnvironment env = vstidb::hostEnvironmentFrom(
        environmentWith({{"VST_PATH", "~/mine::/srv/vst:relative/vst:~"},
                         {"LXVST_PATH", "/srv/vst/:/srv/lxvst:~other/vst"},
                         {"VST3_PATH", ":/srv/vst3:"}}),
        "/r");
    // Traced: "~/mine" becomes /home/mira/mine, "/srv/vst" stays, "~" becomes /home/mira; from
    // LXVST_PATH, "/srv/vst/" repeats a folder already listed and only "/srv/lxvst" is added.
    EXPECT_EQ(env.linuxVST2Folders, (QStringList{"/home/mira/mine", "/srv/vst", "/home/mira", "/srv/lxvst"}));
    EXPECT_EQ(env.linuxVST3Folders, QStringList{"/srv/vst3"});
    // The hosts' own VST 3 folders do not follow the variables.
    EXPECT_EQ(env.systemVST3Folders, (QStringList{"/usr/local/lib/vst3", "/usr/lib/vst3", "/home/mira/.vst3"}));
}

TEST(HostEnvironment, VariablesNamingNoUsableFolderLeaveTheDefaults)
{
    // Each variable is set but yields no usable folder: only a separator, only a relative piece,
    // or empty.
    const VSTiHostEnvironment env = vstidb::hostEnvironmentFrom(
        environmentWith({{"VST_PATH", ":"}, {"LXVST_PATH", "relative"}, {"VST3_PATH", ""}}), "/r");
    EXPECT_EQ(env.linuxVST2Folders.first(), "/home/mira/.vst");
    // All six defaults stay.
    EXPECT_EQ(env.linuxVST2Folders.size(), 6);
    EXPECT_EQ(env.linuxVST3Folders, (QStringList{"/home/mira/.vst3", "/usr/local/lib/vst3", "/usr/lib/vst3"}));

    // One usable folder in either variable is enough to replace them.
    EXPECT_EQ(vstidb::hostEnvironmentFrom(environmentWith({{"LXVST_PATH", "/srv/lx"}}), "/r").linuxVST2Folders,
              QStringList{"/srv/lx"});
}

TEST(HostEnvironment, ToolTimeoutOnlyFromAPositiveNumber)
{
    // Surrounding blanks are trimmed; zero, negative, non-numeric, empty and beyond-int values all
    // give the 60000 ms default.
    const std::pair<const char*, int> cases[] = {
        {"2500", 2500}, {" 150 ", 150}, {"0", 60000}, {"-5", 60000}, {"abc", 60000}, {"", 60000},
        {"99999999999", 60000}};
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(vstidb::hostEnvironmentFrom(environmentWith({{"ZENO_VIF_TIMEOUT_MS", value}}), "/r").toolTimeoutMs,
                  expected)
            << value;
    }
}

TEST(HostEnvironment, FromSystemReadsThisProcess)
{
    // The test program points HOME and the configuration home at its sandbox.
    const VSTiHostEnvironment env = VSTiHostEnvironment::fromSystem("/r");
    // Both values are compared after cleanPath, as hostEnvironmentFrom stores them.
    EXPECT_EQ(env.homeDir, QDir::cleanPath(qEnvironmentVariable("HOME")));
    EXPECT_EQ(env.configHome, QDir::cleanPath(qEnvironmentVariable("XDG_CONFIG_HOME")));
    EXPECT_EQ(env.toolPath, "/r/vif_zenoa_zenob");
}

} // namespace
