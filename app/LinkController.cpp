/*
 * Opens, closes and reopens the device link over USB, the network or a serial port, and opens the
 * link for the firmware update. The global g_nLinkMode records the transport in use and is shared
 * with the other paths: OpenNetworkLink refuses while it is set, arrivals are ignored, and
 * CloseByMode picks the close from it, so every failed open and every close puts it back to
 * LINK_NONE. An interactive open ends in OpeningSequence, which empties the command queue, marks
 * the session connected, queues a handshake and starts the backend's worker. A close runs FullStop
 * first and then CloseByMode. A failure message for a mode is shown while g_nLinkMode still names
 * that mode, because ShowLinkFailure reads it.
 */
#include "app/LinkController.h"

#include "link/FirmwareUpdate.h"
#include "link/KTVCommand.h"
#include "link/LinkState.h"
#include "link/UpData_Thread.h"
#include "model/DeviceImage.h"
#include "platform/GlobalData.h"
#include "res/Strings.h"
#include "platform/ViewServices.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <strings.h>
#include <thread>

// Holds references only, so every object passed in must outlive the controller; self may be null,
// and then nothing is posted.
CLinkController::CLinkController(CKTVCommand &command, LinkSession &session, ILinkBackend &backend, ILinkView &view,
                                 CDeviceSync &sync, IMessageTarget *self)
    : m_command(command), m_session(session), m_backend(backend), m_view(view), m_sync(sync), m_self(self)
{
}

// ---- opening -----------------------------------------------------------------------------------

void CLinkController::OpeningSequence(bool usb)
{
    {
        // Every RemoveAll on the shared command queue is done under g_csLink.
        std::lock_guard lock(g_csLink);
        m_command.RemoveAll();
    }
    // connected is set here, before the worker starts further down.
    m_sync.ResetRecordChanges();
    m_session.batchIndex = 0;
    m_session.connected = 1;
    {
        std::lock_guard lock(g_csLink);
        if (!usb)
            g_bNetOpen = 1;
        m_sync.QueueHandshake(0);
    }
    // USB shows the connected state before starting the worker; the network link starts the worker
    // first.
    if (usb) {
        m_view.ShowConnectedState(true);
        m_backend.StartCommThread();
    } else {
        m_backend.StartCommThread();
        m_view.ShowConnectedState(true);
    }
}

bool CLinkController::OpenUsbLink()
{
    // Tries each enumerated free device in turn and stops at the first that opens. g_strDevicePath
    // is set before each attempt, so after a total failure it names the last device tried. Neither
    // the link mode nor the opening sequence is touched here: callers do both.
    for (const std::string &path : m_backend.EnumerateHidDevices()) {
        if (!m_backend.IsUsbPathFree(path))
            continue;
        g_strDevicePath = path;
        if (m_backend.OpenUsbDevice(path))
            return true;
    }
    return false;
}

bool CLinkController::OpenUsbByPath(const std::string &path)
{
    // An empty path, such as an out-of-range menu choice, fails without calling the backend.
    if (path.empty() || !m_backend.IsUsbPathFree(path))
        return false;
    g_strDevicePath = path;
    if (!m_backend.OpenUsbDevice(path))
        return false;
    m_reconnects = 0;
    g_nLinkMode = LINK_USB;
    OpeningSequence(true);
    return true;
}

void CLinkController::OnAutoConnect()
{
    // Only opens when no link mode is set and nothing is connected; the ping is started whether or
    // not a device opened.
    if (g_nLinkMode.load() == LINK_NONE && !Connected() && OpenUsbLink()) {
        m_reconnects = 0;
        g_nLinkMode = LINK_USB;
        OpeningSequence(true);
    }
    m_backend.StartPing();
}

bool CLinkController::OpenNetworkLink()
{
    if (g_nLinkMode.load() != LINK_NONE)
        return false;
    // The mode is claimed before trying and given back on failure; a call while any mode is set
    // returns false with no message.
    g_nLinkMode = LINK_TCP;
    if (m_backend.IsOnDeviceSubnet() && m_backend.NetConnect()) {
        m_reconnects = 0;
        OpeningSequence(false);
        return true;
    }
    ShowMessage(Tr(StrId::WifiFail), MB_OK, 2000);
    g_nLinkMode = LINK_NONE;
    return false;
}

void CLinkController::OnUsbMenuItem()
{
    if (Connected())
        return;
    g_nLinkMode = LINK_USB;
    if (OpenUsbLink()) {
        m_reconnects = 0;
        OpeningSequence(true);
        return;
    }
    // No link opened: leave no link mode behind, or the network link would stay blocked.
    g_nLinkMode = LINK_NONE;
    const std::string problem = m_backend.UsbOpenProblem();
    ShowMessage(problem.empty() ? Tr(StrId::UsbFail) : problem, MB_OK, 2000);
}

void CLinkController::OnNetworkMenuItem()
{
    OpenNetworkLink();
}

void CLinkController::OnChooseUsbDevice(int id)
{
    // Maps a popup id to the device list built by OnConnectButton: id 6602 gives index 2, and an
    // index past the list gives an empty path, which OpenUsbByPath rejects so the failure message
    // follows.
    const int i = id - ID_LINK_USB_FIRST;
    const std::string path =
        (i >= 0 && i < static_cast<int>(g_arrUpdatePaths.size())) ? g_arrUpdatePaths[i] : std::string();
    if (!OpenUsbByPath(path)) {
        const std::string problem = m_backend.UsbOpenProblem();
        ShowMessage(problem.empty() ? Tr(StrId::UsbFail) : problem, MB_OK, 2000);
    }
}

void CLinkController::OnLinkOpenNetwork()
{
    if (OpenNetworkLink() && m_self)
        m_self->PostMessage(WM_LINK_NET_OPENED);
}

void CLinkController::OnLinkNetOpened()
{
    m_backend.StopPing(true);
}

void CLinkController::OnConnectButton()
{
    g_bHelloPhase = 0;
    // While connected the button disconnects: the worker is fully stopped, 500 ms pass, then the
    // link of the current mode is closed.
    if (Connected()) {
        FullStop();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        CloseByMode();
        return;
    }
    // Rebuilds the list of free devices that OnChooseUsbDevice later indexes.
    g_arrUpdatePaths.clear();
    for (const std::string &path : m_backend.EnumerateHidDevices()) {
        if (m_backend.IsUsbPathFree(path))
            g_arrUpdatePaths.push_back(path);
    }
    const int n = static_cast<int>(g_arrUpdatePaths.size());
    const bool reachable = m_backend.NetReachable();
    std::vector<std::pair<int, std::string>> items;
    // One free device and a reachable network: a two-item menu. One device and no network: it is
    // opened at once. Several devices: numbered items plus the network by address when reachable.
    // No device: the network is opened, or a message is shown.
    if (n == 1 && reachable) {
        items = {{ID_LINK_USB, "USB"}, {ID_LINK_NETWORK, g_strWifiLabel}};
    } else if (n >= 1 && (n > 1 || !reachable)) {
        if (n == 1) {
            if (!OpenUsbByPath(g_arrUpdatePaths[0])) {
                const std::string problem = m_backend.UsbOpenProblem();
                ShowMessage(problem.empty() ? Tr(StrId::UsbFail) : problem, MB_OK, 2000);
            }
            return;
        }
        // Ids run from 6600 to 6700, so at most 101 devices are listed: with 3 devices and a
        // reachable network the items are 6600 USB1, 6601 USB2, 6602 USB3 and 733.
        for (int i = 0; i < n && ID_LINK_USB_FIRST + i <= ID_LINK_USB_LAST; ++i)
            items.emplace_back(ID_LINK_USB_FIRST + i, "USB" + std::to_string(i + 1));
        if (reachable)
            items.emplace_back(ID_LINK_NETWORK, g_strWifiIp.Get());
    } else {
        if (reachable)
            OpenNetworkLink();
        else {
            // Say why a present device could not be offered, where that is known.
            const std::string problem = m_backend.UsbOpenProblem();
            ShowMessage(problem.empty() ? Tr(StrId::NoConnection) : problem, MB_OK, 2000);
        }
        return;
    }
    // A dismissed menu returns 0, which matches no branch, so nothing happens.
    const int chosen = m_view.PopupMenu(items);
    if (chosen == ID_LINK_USB)
        OnUsbMenuItem();
    else if (chosen == ID_LINK_NETWORK)
        OnNetworkMenuItem();
    else if (chosen >= ID_LINK_USB_FIRST && chosen <= ID_LINK_USB_LAST)
        OnChooseUsbDevice(chosen);
}

void CLinkController::ReconnectLink()
{
    switch (g_nLinkMode.load()) {
    case LINK_USB:
        if (!OpenUsbLink()) {
            ShowLinkFailure();
            return;
        }
        // Unlike OpeningSequence, this does not empty the queue, reset record changes or update
        // the view.
        m_session.batchIndex = 0;
        m_session.connected = 1;
        {
            std::lock_guard lock(g_csLink);
            m_sync.QueueHandshake(0);
        }
        m_backend.StartCommThread();
        break;
    case LINK_TCP:
        if (OpenNetworkLink())
            m_backend.StartCommThread();
        break;
    default:
        break;
    }
}

bool CLinkController::OpenSerialLink()
{
    // Opens the port named by g_strComPort; the link mode is left as it is.
    if (!m_backend.OpenSerial(g_strComPort.Get()))
        return false;
    m_session.connected = 1;
    return true;
}

// ---- closing -----------------------------------------------------------------------------------

void CLinkController::FullStop()
{
    // The worker is stopped fully, the USB flag and session are cleared, and the ping runs again.
    m_backend.StopCommThread(true);
    g_bUsbOpen = 0;
    m_session.connected = 0;
    m_backend.StartPing();
}

void CLinkController::ResetClosedState()
{
    // Shared by the three closes of a transport.
    m_sync.ResetRecordChanges();
    m_session.connected = 0;
    g_bTransferring = 0;
    g_bDeviceOnline = 0;
}

void CLinkController::CloseUsbLink()
{
    // The device is closed first, then its path is unmarked so IsUsbPathFree may accept it again,
    // and the mode goes back to none.
    m_backend.CloseUsbDevice();
    ResetClosedState();
    m_view.ResetHiddenControls();
    m_view.HideTransferPopup();
    m_view.ShowConnectedState(false);
    m_backend.UnmarkUsbPath();
    g_nLinkMode = LINK_NONE;
    ResetUsbLinkFlags();
    g_bUsbOpen = 0;
}

void CLinkController::CloseNetworkLink()
{
    m_backend.NetClose();
    ResetClosedState();
    m_view.ResetHiddenControls();
    m_view.ShowConnectedState(false);
    m_view.HideTransferPopup();
    g_nLinkMode = LINK_NONE;
    ResetNetLinkFlags();
    g_bNetOpen = 0;
}

bool CLinkController::CloseSerialLink()
{
    // When the port will not close, nothing is reset and the serial mode stays.
    if (!m_backend.CloseSerial())
        return false;
    ResetClosedState();
    m_view.ShowConnectedState(false);
    g_nLinkMode = LINK_NONE;
    return true;
}

void CLinkController::CloseByMode()
{
    switch (g_nLinkMode.load()) {
    case LINK_USB: CloseUsbLink(); break;
    case LINK_TCP: CloseNetworkLink(); break;
    case LINK_SERIAL: CloseSerialLink(); break;
    default: break;
    }
}

void CLinkController::CloseLink()
{
    // A no-op when nothing is connected.
    if (!Connected())
        return;
    FullStop();
    CloseByMode();
}

void CLinkController::UpdateFailedMessage(bool bang)
{
    // The message box shows the plain or the exclaiming text; the dialog's tip always gets the
    // plain one.
    const std::string text = Tr(bang ? StrId::UpdateFailedBang : StrId::UpdateFailed);
    if (m_view.UpdateDialogOpen())
        m_view.SetUpdateTip(Tr(StrId::UpdateFailed));
    ShowMessage(text, MB_OK, 2001);
}

void CLinkController::OnLinkError()
{
    if (!Connected())
        return;
    FullStop();
    // The update-failure message appears only when an update was running; g_bUpdating is cleared
    // either way.
    if (g_bUpdating.load()) {
        g_bUpdating = 0;
        UpdateFailedMessage(false);
    }
    g_bUpdating = 0;
    // Must come before CloseByMode, which clears the mode this message is chosen by.
    ShowLinkFailure();
    CloseByMode();
    std::lock_guard lock(g_csLink);
    m_command.RemoveAll();
}

// g_bUpdating is not cleared here, so the update message still shows; OnDeviceChange clears it
// afterwards.
void CLinkController::StopLinkOnRemoval()
{
    if (Connected()) {
        FullStop();
        CloseByMode();
    }
    if (g_bUpdating.load())
        UpdateFailedMessage(false);
}

void CLinkController::AbortUpdateLink()
{
    if (Connected()) {
        FullStop();
        CloseByMode();
    }
    g_bUpdating = 0;
    ShowMessage(Tr(StrId::UpdateFailedBang), MB_OK, 2001);
}

void CLinkController::OnDeviceNeedsFirmware()
{
    if (Connected()) {
        FullStop();
        CloseByMode();
    }
    ShowMessage(Tr(StrId::DeviceNeedsUpdate), MB_OK, 2001);
}

void CLinkController::OnUpdateFailed(int linkMode)
{
    // The update's link mode is forgotten by the time this runs; the message carries it.
    ShowLinkFailureFor(linkMode);
    ShowMessage(Tr(StrId::UpdateFailed), MB_OK, 2001);
}

void CLinkController::OnLinkRetry()
{
    // The count is reset only by a successful open or by giving up, not by a successful retry. A
    // network link therefore gets retries at counts 1 and 2, and the third error since the link
    // opened closes it even when earlier retries reconnected.
    ++m_reconnects;
    if (m_reconnects < 3 && g_nLinkMode.load() == LINK_TCP) {
        m_backend.NetClose();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        if (m_backend.NetConnect()) {
            m_view.HideTransferPopup();
            // After a reconnect the stale queue is dropped and the worker restarted.
            std::lock_guard lock(g_csLink);
            m_command.RemoveAll();
            m_backend.StartCommThread();
            return;
        }
    }
    // Giving up closes the network link and clears the count before the failure is shown.
    FullStop();
    CloseNetworkLink();
    m_reconnects = 0;
    ShowLinkFailure();
}

void CLinkController::Shutdown()
{
    // A non-full stop of the worker, then the path is unmarked and the ping stopped without
    // keeping its thread.
    m_backend.StopCommThread(false);
    m_backend.UnmarkUsbPath();
    m_backend.StopPing(false);
}

// ---- messages ----------------------------------------------------------------------------------

void CLinkController::ShowLinkFailure()
{
    ShowLinkFailureFor(g_nLinkMode.load());
}

void CLinkController::ShowLinkFailureFor(int linkMode)
{
    // Serial links and no link show nothing.
    switch (linkMode) {
    case LINK_USB: {
        const std::string problem = m_backend.UsbOpenProblem();
        ShowMessage(problem.empty() ? Tr(StrId::UsbFail) : problem, MB_OK, 2000);
        break;
    }
    case LINK_TCP:
        ShowMessage(Tr(StrId::WifiFail), MB_OK, 2000);
        break;
    default:
        break;
    }
}

void CLinkController::ShowUsbRemoved()
{
    // Silent during an update, which reports its own failure.
    if (!g_bUpdating.load())
        ShowMessage(Tr(StrId::UsbFail), MB_OK, 2000);
}

void CLinkController::OnQueueDone()
{
    g_bTransferring = 0;
}

void CLinkController::OnDeviceChange(bool arrival, const std::string &path)
{
    if (arrival) {
        // Arrivals are ignored while any link mode is set, a session is connected, or an update
        // runs or polls.
        if (g_nLinkMode.load() != LINK_NONE || Connected() || g_bUpdating.load() || g_bUpdatePolling.load())
            return;
        // Only a device with the product's identity is opened: frames are not sent to other HID devices.
        const auto paths = m_backend.EnumerateHidDevices();
        // Only a path that is among the enumerated product devices is opened.
        if (std::find(paths.begin(), paths.end(), path) != paths.end())
            OpenUsbByPath(path);
        return;
    }
    const std::string devicePath = g_strDevicePath.Get();
    // A removal counts only when it matches the open device's path, compared without regard to
    // case; any other removal only re-enumerates.
    if (g_nLinkMode.load() == LINK_USB && !devicePath.empty() && strcasecmp(path.c_str(), devicePath.c_str()) == 0) {
        if (!g_bUsbOpen.load() || !Connected())
            return;
        const int stage = g_nUpdateStage.load();
        // While the update applies, only the open flag is dropped and the link stays, because the
        // device restarts into its loader; during IAP_ENTER the removal is ignored entirely.
        if (g_bUpdating.load() && stage == HEXApply) {
            g_bUsbOpen = 0;  // the device restarts into its loader and comes back
            return;
        }
        if (g_bUpdating.load() && stage == IAP_ENTER)
            return;
        // During an update at any other stage, StopLinkOnRemoval shows the update failure and
        // ShowUsbRemoved stays silent, since g_bUpdating is cleared only further down.
        g_bUsbOpen = 0;
        StopLinkOnRemoval();
        ShowUsbRemoved();
        m_backend.UnmarkUsbPath();
        m_backend.EnumerateHidDevices();
        g_bUpdating = 0;
        g_strDevicePath = std::string();
        return;
    }
    m_backend.EnumerateHidDevices();
}

// ---- firmware update ---------------------------------------------------------------------------

bool CLinkController::OpenUsbForUpdate(const std::string &path)
{
    // Like OpenUsbByPath, but g_bUpdating is set before the worker starts and the link mode and
    // view are left alone.
    if (path.empty() || !m_backend.IsUsbPathFree(path))
        return false;
    g_strDevicePath = path;
    if (!m_backend.OpenUsbDevice(path))
        return false;
    {
        std::lock_guard lock(g_csLink);
        m_command.RemoveAll();
    }
    g_bUpdating = 1;
    m_session.connected = 1;
    m_backend.StartCommThread();
    return true;
}

bool CLinkController::OpenNetworkForUpdate()
{
    if (!m_backend.NetReachable() || !m_backend.NetConnect())
        return false;
    {
        std::lock_guard lock(g_csLink);
        m_command.RemoveAll();
    }
    g_bUpdating = 1;
    g_bNetOpen = 1;
    m_session.connected = 1;
    m_backend.StartCommThread();
    return true;
}

bool CLinkController::StartUpdateLink(int polling)
{
    // Opens the update link for the current mode. With polling set, a failed try only updates the
    // tip and keeps the mode for the next poll. With it clear, a failure ends the update: the flag
    // is cleared, the mode is forgotten, the queue is emptied and the failure is reported.
    switch (g_nLinkMode.load()) {
    case LINK_USB:
        if (OpenUsbLink()) {
            {
                std::lock_guard lock(g_csLink);
                m_command.RemoveAll();
            }
            g_bUpdating = 1;
            m_session.connected = 1;
            m_backend.StartCommThread();
            return true;
        }
        if (polling) {
            if (m_view.UpdateDialogOpen())
                m_view.SetUpdateTip(Tr(StrId::TipUsbConnected));
            m_backend.UnmarkUsbPath();
            return false;
        }
        g_bUpdating = 0;
        // Shown before ForgetUpdateLinkMode, while the mode still names USB.
        ShowLinkFailure();
        ForgetUpdateLinkMode();
        {
            std::lock_guard lock(g_csLink);
            m_command.RemoveAll();
        }
        if (m_view.UpdateDialogOpen())
            ShowMessage(Tr(StrId::UpdateFailedBang), MB_OK, 2001);
        return false;
    case LINK_TCP:
        if (m_backend.NetReachable() && m_backend.NetConnect()) {
            {
                std::lock_guard lock(g_csLink);
                m_command.RemoveAll();
            }
            g_bUpdating = 1;
            g_bNetOpen = 1;
            m_session.connected = 1;
            m_backend.StartCommThread();
            return true;
        }
        if (polling) {
            if (m_view.UpdateDialogOpen())
                m_view.SetUpdateTip(Tr(StrId::TipNetConnected));
            return false;
        }
        g_bUpdating = 0;
        ForgetUpdateLinkMode();
        {
            std::lock_guard lock(g_csLink);
            m_command.RemoveAll();
        }
        if (m_view.UpdateDialogOpen())
            m_view.SetUpdateTip(Tr(StrId::UpdateFailed));
        // The mode may be forgotten by now, so LINK_TCP travels in the message.
        if (m_self)
            m_self->PostMessage(WM_LINK_UPDATE_FAILED, WPARAM(LINK_TCP));
        return false;
    case LINK_SERIAL:
        // With polling set, the serial case opens no port and starts the worker at once.
        if (polling) {
            g_bUpdating = 1;
            m_backend.StartCommThread();
            return true;
        }
        if (OpenSerialLink()) {
            g_bUpdating = 1;
            m_backend.StartCommThread();
            return true;
        }
        g_bUpdating = 0;
        ShowLinkFailure();
        ForgetUpdateLinkMode();
        {
            std::lock_guard lock(g_csLink);
            m_command.RemoveAll();
        }
        return false;
    default:
        return false;
    }
}

void CLinkController::ForgetUpdateLinkMode()
{
    // A connected link keeps its mode.
    if (!Connected())
        g_nLinkMode = LINK_NONE;
}

void CLinkController::OnUpdateDone(int stage)
{
    // Only HEXEnd finishes the update; other stages are ignored.
    if (stage != HEXEnd)
        return;
    FullStop();
    g_bUpdating = 0;
    CloseByMode();
    ShowMessage(Tr(StrId::UpdateDone), MB_OK, 2000);
}
