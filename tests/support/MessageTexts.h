/*
 * Returns one list of message boxes, each with its text already looked up and filled in for one
 * language, so a test or the gallery can lay every box out without running the program. Each text
 * comes from Tr for plain strings or TrArgs for strings with placeholders. The `cn` flag picks the
 * language for both the texts and the negative codes. The entries keep the order they are written
 * in below.
 */
#pragma once
// Every text the program shows in a message box, with the box's type and code and the values the
// program fills in (a device of version MPQX-DV2.00 or DV0.00, a settings file in a user's
// folder, a report that could not be written): for the tests that measure the laid-out boxes and
// for the gallery's pictures of them. Header only.
#include "platform/WinCompat.h"
#include "res/Strings.h"

#include <string>
#include <string_view>
#include <vector>

namespace msgtext {

// One box: `name` labels it for the tests and the gallery, `text` is the filled-in body, `type`
// holds the MB_ button and icon flags (or kQuitOnly), and `code` is passed through as written.
struct Message {
    const char *name;
    std::string text;
    unsigned type;
    int code;
};

// Fixed paths fill the placeholders, so the texts and their measured sizes do not depend on the
// machine or the user running the tests.
inline constexpr const char *kSettingsPath = "/home/user/.config/ZK-470/QX-ZK-470-GV1.00_GB2312.conf";
inline constexpr const char *kPresetPath = "/home/user/Documents/ZK-470 presets/club evening 2.qxds";
inline constexpr const char *kReportPath = "/home/user/Documents/ZK-470 reports/report.xlsx";

inline std::vector<Message> EveryMessageBoxText(bool cn)
{
    using enum StrId;
    // Both helpers capture `cn`, so each entry below names only its string id and, for TrArgs, the
    // values for its placeholders.
    const auto tr = [cn](StrId id) { return Tr(id, cn); };
    const auto args = [cn](StrId id, std::initializer_list<std::string_view> values) { return TrArgs(id, cn, values); };
    // These codes depend on the language: Chinese gives -2 and -4, English gives -3 and -5.
    const int prompt = cn ? -2 : -3, warning = cn ? -4 : -5;
    // Used only as the `type` of the help-missing box, in place of an MB_ flag.
    constexpr unsigned kQuitOnly = 6;
    // The link editor's question, as it builds it for output 1 joined with outputs 3, 5 and 7.
    std::string joinQuestion = args(LinkDlgChannel, {"1"}) + tr(LinkDlgWith);
    // Each joined output is followed by a space, so the text reads channel 1, the "with" text,
    // then channels 3, 5 and 7, each with a trailing space.
    for (const char *o : {"3", "5", "7"})
        joinQuestion += args(LinkDlgChannel, {o}) + " ";
    // The question goes straight after the last output's trailing space.
    joinQuestion += tr(LinkDlgAskAdd);
    // The grid-file boxes combine MB_OK with MB_ICONWARNING and code 0; the other boxes use a
    // plain button type.
    return {
        {"USB link failed", tr(UsbFail), MB_OK, 2000},
        {"Wi-Fi link failed", tr(WifiFail), MB_OK, 2000},
        {"no link", tr(NoConnection), MB_OK, 2000},
        {"device not permitted", args(UsbAccessDenied, {"/etc/udev/rules.d/70-zk470.rules"}), MB_OK, 2000},
        {"device MPQX-DV0.00", args(DeviceVersionLow, {"1"}), MB_OK, warning},
        {"device MPQX-DV2.00", args(SoftwareVersionLow, {"2"}), MB_OK, warning},
        {"Wi-Fi reset", tr(WifiResetOk), MB_OK, 2000},
        {"Wi-Fi reset failed", tr(WifiResetFail), MB_OK, 2000},
        {"restore EQ", tr(AskRestoreEq), MB_YESNO, prompt},
        {"bypass EQ", tr(AskBypassEq), MB_YESNO, prompt},
        {"reset EQ", tr(AskResetEq), MB_YESNO, prompt},
        {"PEQ to GEQ", tr(AskPeqToGeq), MB_YESNO, prompt},
        {"GEQ to PEQ", tr(AskGeqToPeq), MB_YESNO, prompt},
        {"help missing", tr(HelpMissing), kQuitOnly, 0},
        {"name too long", tr(CharLenError), MB_OK, prompt},
        {"value out of range", tr(SetPosError), MB_OK, prompt},
        {"update done", tr(UpdateDone), MB_OK, 2000},
        {"update failed", tr(UpdateFailed), MB_OK, 2001},
        {"update failed!", tr(UpdateFailedBang), MB_OK, 2001},
        {"device needs firmware", tr(DeviceNeedsUpdate), MB_OK, 2001},
        {"firmware file", tr(UpdateFileError), MB_OK, prompt},
        {"quit the update", tr(AskQuitUpdate), MB_YESNO, warning},
        {"save preset file", tr(SavePresetFileError), MB_OK, prompt},
        {"read preset file", tr(ReadPresetFileError), MB_OK, prompt},
        {"save all presets", tr(SaveAllPresetsFileError), MB_OK, prompt},
        {"read all presets", tr(ReadAllPresetsFileError), MB_OK, prompt},
        {"save output map", tr(SaveOutputMapError), MB_OK, prompt},
        {"read output map", tr(ReadOutputMapError), MB_OK, prompt},
        {"device offline", tr(PresetDeviceOffline), MB_OK, prompt},
        {"preset name empty", tr(PresetNameEmpty), MB_OK, prompt},
        {"preset name blank", tr(PresetNameBlank), MB_OK, prompt},
        {"preset name taken", tr(PresetNameDuplicate), MB_OK, prompt},
        {"delete preset", args(PresetAskDelete, {"6"}), MB_YESNO, prompt},
        {"join link group", joinQuestion, MB_YESNO, 0},
        {"grid file missing", args(GridFileNotFound, {kPresetPath}), MB_OK | MB_ICONWARNING, 0},
        {"grid file denied", args(GridFileAccessDenied, {kPresetPath}), MB_OK | MB_ICONWARNING, 0},
        {"grid file not text", args(GridFileNotText, {kPresetPath}), MB_OK | MB_ICONWARNING, 0},
        {"grid file read", args(GridFileReadError, {kPresetPath}), MB_OK | MB_ICONWARNING, 0},
        {"grid file write", args(GridFileWriteError, {kPresetPath}), MB_OK | MB_ICONWARNING, 0},
        {"report export", args(ReportExportFailed, {kReportPath, "No space left on device"}), MB_OK, warning},
        {"report print", args(ReportPrintFailed, {"the printer file could not be written"}), MB_OK, warning},
        {"bad address", tr(AdvBadAddress), MB_OK, 2001},
        {"bad port", tr(AdvBadPort), MB_OK, 2001},
        {"settings not saved", args(AdvSaveFailed, {kSettingsPath}), MB_OK, 2001},
    };
}

}  // namespace msgtext
