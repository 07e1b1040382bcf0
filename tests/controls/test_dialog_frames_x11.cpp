// Dialogs under a window manager that is slow to frame them, on an X server of the test's own
// (Xvfb) with a small window manager of the test's own on a connection of its own: it frames a
// window when it maps it (5 pixels at the sides and bottom, 26 at the top, stated in
// _NET_FRAME_EXTENTS), or leaves it in a frame of one pixel square for a while first, as kwin
// does when it is held up, or frames it at the screen's corner first and moves the frame where the
// window stands a moment later, as kwin does at times.
// It records where each window's client area stands when it maps it and after every
// ConfigureRequest the program sends: what the user sees of the window's place.
// Every case runs on the one X server of the process, with a window manager of its own and no
// frame learnt yet; the server ends with the process, whichever way the process ends.
#include "controls/DialogPlacement.h"
#include "platform/qt/WindowHolds.h"
#include "platform/qt/WindowPlace.h"

#include "tests/platform/qt/QtTestApp.h"
#include "tests/support/Deadline.h"
#include "tests/support/OwnedProcess.h"
#include "tests/support/XvfbServer.h"

#include <QDeadlineTimer>
#include <QDialog>
#include <QGuiApplication>
#include <QHash>
#include <QMargins>
#include <QRect>
#include <QSocketNotifier>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr uint16_t kPlaceAndSize =
    XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT;

template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t Atom(xcb_connection_t *c, const char *name)
{
    Reply<xcb_intern_atom_reply_t> r(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr), &std::free);
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The window manager. It takes a position as ICCCM says: by the window's gravity, the frame's
// corner there (north-west, the default) or the client area's own (static).
class TestWindowManager {
public:
    static constexpr QMargins kFrame{5, 26, 5, 5};  // left, top, right, bottom

    struct Client {
        xcb_window_t frame = 0;
        QRect client;  // on the root
        bool staticGravity = false;
        bool stalled = false;  // still in a frame of one pixel
        bool parked = false;   // framed at the screen's corner, not where it stands
        QPoint mappedAt;
        std::vector<QPoint> movedTo;  // by the program's ConfigureRequests after that
    };

    explicit TestWindowManager(const std::string &display)
        : m_c(xcb_connect(display.c_str(), nullptr))
    {
        if (xcb_connection_has_error(m_c))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        m_extents = Atom(m_c, "_NET_FRAME_EXTENTS");
        // The last case's window manager may still hold the display until the server has seen
        // its connection close.
        const uint32_t redirect = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        for (QDeadlineTimer deadline(kTestDeadlineMs);; QThread::msleep(10)) {
            Reply<xcb_generic_error_t> error(
                xcb_request_check(m_c,
                                  xcb_change_window_attributes_checked(m_c, m_root, XCB_CW_EVENT_MASK, &redirect)),
                &std::free);
            if (!error)
                break;
            if (deadline.hasExpired())
                return;
        }
        // Named on the root by a window that names itself: a window manager that runs.
        const xcb_window_t check = xcb_generate_id(m_c);
        const uint32_t overrideRedirect = 1;
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, check, m_root, -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
        const xcb_atom_t supportingCheck = Atom(m_c, "_NET_SUPPORTING_WM_CHECK");
        for (const xcb_window_t on : {check, m_root})
            xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, on, supportingCheck, XCB_ATOM_WINDOW, 32, 1, &check);
        xcb_flush(m_c);
        m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_c), QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { Pump(); });
        Pump();
    }
    ~TestWindowManager()
    {
        m_notifier.reset();
        xcb_disconnect(m_c);
    }
    TestWindowManager(const TestWindowManager &) = delete;
    TestWindowManager &operator=(const TestWindowManager &) = delete;

    bool Runs() const { return m_notifier != nullptr; }
    // The next window mapped stays in a frame of one pixel until Unstall.
    void StallNext() { m_stallNext = true; }
    void Unstall() { FrameAgainWithout(&Client::stalled); }
    // The next window mapped is framed at the screen's corner until Unpark moves its frame to
    // where the window stands.
    void ParkNext() { m_parkNext = true; }
    void Unpark() { FrameAgainWithout(&Client::parked); }
    // Moves a client as the window manager's own move does (the user's keyboard or Alt-drag),
    // frame and all.
    void MoveBy(const QWidget &w, QPoint by)
    {
        const auto it = m_clients.find(xcb_window_t(w.winId()));
        if (it == m_clients.end())
            return;
        it->client.translate(by);
        Frame(it.key(), *it);
        Pump();
    }
    const Client *Of(const QWidget &w) const
    {
        const auto it = m_clients.constFind(xcb_window_t(w.winId()));
        return it == m_clients.cend() ? nullptr : &*it;
    }

private:
    // Frames again, as the window manager does now, every client that had the state.
    void FrameAgainWithout(bool Client::*state)
    {
        for (auto it = m_clients.begin(); it != m_clients.end(); ++it)
            if (std::exchange((*it).*state, false))
                Frame(it.key(), *it);
        Pump();
    }

    // Handles every event there is. A flush (and a wait for a reply) may read events off the
    // socket into libxcb's queue, where the socket notifier does not see them: the last look at
    // the queue comes after the last flush.
    void Pump()
    {
        for (;;) {
            xcb_flush(m_c);
            xcb_generic_event_t *e = xcb_poll_for_event(m_c);
            if (!e)
                break;
            switch (e->response_type & 0x7f) {
            case XCB_MAP_REQUEST: Map(reinterpret_cast<xcb_map_request_event_t *>(e)->window); break;
            case XCB_CONFIGURE_REQUEST: Configure(*reinterpret_cast<xcb_configure_request_event_t *>(e)); break;
            default: break;
            }
            std::free(e);
        }
    }

    QMargins FrameOf(const Client &client) const { return client.stalled ? QMargins() : kFrame; }

    void Map(xcb_window_t window)
    {
        if (m_clients.contains(window)) {
            xcb_map_window(m_c, window);
            return;
        }
        Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, window), nullptr),
                                                 &std::free);
        Reply<xcb_get_property_reply_t> hints(
            xcb_get_property_reply(
                m_c, xcb_get_property(m_c, 0, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, 18),
                nullptr),
            &std::free);
        if (!geometry)
            return;
        Client client;
        if (hints && hints->format == 32 && xcb_get_property_value_length(hints.get()) >= 18 * 4) {
            const auto *v = static_cast<const uint32_t *>(xcb_get_property_value(hints.get()));
            client.staticGravity = (v[0] & (1u << 9)) && v[17] == XCB_GRAVITY_STATIC;
        }
        client.stalled = std::exchange(m_stallNext, false);
        client.parked = std::exchange(m_parkNext, false);
        client.client = QRect(geometry->x, geometry->y, geometry->width, geometry->height);
        if (!client.staticGravity)
            client.client.translate(FrameOf(client).left(), FrameOf(client).top());
        // The client's own moves and maps come to the window manager from inside its frame too.
        client.frame = xcb_generate_id(m_c);
        const uint32_t redirect = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, client.frame, m_root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &redirect);
        const uint32_t noBorder = 0;
        xcb_configure_window(m_c, window, XCB_CONFIG_WINDOW_BORDER_WIDTH, &noBorder);
        xcb_reparent_window(m_c, window, client.frame, 0, 0);
        client.mappedAt = client.client.topLeft();
        Frame(window, client);
        xcb_map_window(m_c, window);
        xcb_map_window(m_c, client.frame);
        m_clients.insert(window, client);
    }

    // Puts the frame around the client area where it stands, or a pixel square at its corner.
    void Frame(xcb_window_t window, const Client &client)
    {
        const QMargins m = FrameOf(client);
        if (!client.stalled) {
            const uint32_t extents[] = {uint32_t(m.left()), uint32_t(m.right()), uint32_t(m.top()),
                                        uint32_t(m.bottom())};
            xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, window, m_extents, XCB_ATOM_CARDINAL, 32, 4, extents);
        }
        // Where the window shows: at the screen's corner while parked.
        const QRect shown = client.parked && !client.stalled ? QRect(QPoint(m.left(), m.top()), client.client.size())
                                                             : client.client;
        const QRect frame = client.stalled ? QRect(shown.topLeft(), QSize(1, 1)) : shown.marginsAdded(m);
        const uint32_t frameValues[] = {uint32_t(frame.x()), uint32_t(frame.y()), uint32_t(frame.width()),
                                        uint32_t(frame.height())};
        xcb_configure_window(m_c, client.frame, kPlaceAndSize, frameValues);
        const uint32_t clientValues[] = {uint32_t(m.left()), uint32_t(m.top()), uint32_t(client.client.width()),
                                         uint32_t(client.client.height())};
        xcb_configure_window(m_c, window, kPlaceAndSize, clientValues);
        // Where the client area stands on the root, as ICCCM asks of a window manager.
        xcb_configure_notify_event_t told{};
        told.response_type = XCB_CONFIGURE_NOTIFY;
        told.event = window;
        told.window = window;
        told.x = int16_t(shown.x());
        told.y = int16_t(shown.y());
        told.width = uint16_t(client.client.width());
        told.height = uint16_t(client.client.height());
        xcb_send_event(m_c, 0, window, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char *>(&told));
    }

    void Configure(const xcb_configure_request_event_t &e)
    {
        const auto it = m_clients.find(e.window);
        if (it == m_clients.end()) {
            // Not mapped yet: as asked.
            std::vector<uint32_t> values;
            const uint16_t mask = e.value_mask & kPlaceAndSize;
            for (const auto &[bit, value] : {std::pair{XCB_CONFIG_WINDOW_X, int(e.x)}, {XCB_CONFIG_WINDOW_Y, int(e.y)},
                                             {XCB_CONFIG_WINDOW_WIDTH, int(e.width)},
                                             {XCB_CONFIG_WINDOW_HEIGHT, int(e.height)}})
                if (mask & bit)
                    values.push_back(uint32_t(value));
            xcb_configure_window(m_c, e.window, mask, values.data());
            return;
        }
        Client &client = *it;
        if (e.value_mask & (XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y)) {
            QPoint at = client.client.topLeft();
            const QMargins m = FrameOf(client);
            const QPoint shift = client.staticGravity ? QPoint() : QPoint(m.left(), m.top());
            if (e.value_mask & XCB_CONFIG_WINDOW_X)
                at.setX(e.x + shift.x());
            if (e.value_mask & XCB_CONFIG_WINDOW_Y)
                at.setY(e.y + shift.y());
            client.client.moveTopLeft(at);
            client.movedTo.push_back(at);
        }
        if (e.value_mask & XCB_CONFIG_WINDOW_WIDTH)
            client.client.setWidth(e.width);
        if (e.value_mask & XCB_CONFIG_WINDOW_HEIGHT)
            client.client.setHeight(e.height);
        Frame(e.window, client);
    }

    xcb_connection_t *m_c;
    xcb_window_t m_root = 0;
    xcb_atom_t m_extents = XCB_ATOM_NONE;
    bool m_stallNext = false;
    bool m_parkNext = false;
    QHash<xcb_window_t, Client> m_clients;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

// Whether two rectangles share their centre, within a pixel.
bool SameCentre(const QRect &a, const QRect &b)
{
    const QPointF d = QRectF(a).center() - QRectF(b).center();
    return std::abs(d.x()) <= 1 && std::abs(d.y()) <= 1;
}

std::string Places(const std::vector<QPoint> &points)
{
    std::string s;
    for (const QPoint &p : points)
        s += " (" + std::to_string(p.x()) + ", " + std::to_string(p.y()) + ")";
    return s.empty() ? " none" : s;
}

// The application on an X server of the test process's own (Xvfb, 1024 x 768), through Qt's xcb
// platform; the display, empty where the server did not start.
std::string QtOnAnXServerOfItsOwn()
{
    const XvfbServer &server = ProcessXvfbServer(QStringLiteral("1024x768"));
    if (server.Display().isEmpty())
        return {};
    qputenv("DISPLAY", server.Display().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QtTestApp();
    return server.Display().toStdString();
}

// The test's own desktop: the process's Xvfb, the application on it, a window manager of the
// case's own and the dialogs' placement with no frame learnt, and an owner window that window
// manager framed.
class DialogFrames : public testing::Test {
protected:
    void SetUp() override
    {
        display = QtOnAnXServerOfItsOwn();
        ASSERT_FALSE(display.empty()) << "Xvfb did not start";
        ASSERT_EQ(QGuiApplication::platformName(), QLatin1String("xcb"));
        wm = std::make_unique<TestWindowManager>(display);
        ASSERT_TRUE(wm->Runs()) << "the window manager could not take the display";
        InstallDialogPlacement();
        ForgetLearntFrames();
        owner = std::make_unique<QWidget>();
        owner->setGeometry(150, 120, 600, 420);
        owner->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(owner.get(), kTestDeadlineMs));
        ASSERT_TRUE(WaitUntil([&] { return wm->Of(*owner) != nullptr; }, kTestDeadlineMs));
    }
    void TearDown() override
    {
        owner.reset();
        // The program's windows are gone before the window manager that framed them goes.
        if (auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>()) {
            xcb_connection_t *c = x11->connection();
            std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        }
        wm.reset();
    }

    // Shows `dialog` at `size` while the window manager leaves its frame a pixel square.
    void ShowUnframed(QDialog &dialog, QSize size)
    {
        wm->StallNext();
        dialog.setFixedSize(size);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, kTestDeadlineMs));
        ASSERT_TRUE(wm->Of(dialog) && wm->Of(dialog)->stalled);
    }

    std::string display;
    std::unique_ptr<TestWindowManager> wm;
    std::unique_ptr<QWidget> owner;
};

// A window manager held up past the program's wait for a dialog's frame (kwin under load) teaches
// the program nothing: that dialog stays where it was placed, centred once it is framed, and the
// next dialog of its kind is mapped centred on its owner with the frame it really gets, and stays.
TEST_F(DialogFrames, ADialogFramedLateKeepsItsPlaceAndTheNextIsMappedWithTheRealFrame)
{
    const auto ownerFrame = [&] { return wm->Of(*owner)->client.marginsAdded(TestWindowManager::kFrame); };
    const auto centred = [&](const QDialog &d) {
        const TestWindowManager::Client *c = wm->Of(d);
        return c && !c->stalled && SameCentre(c->client.marginsAdded(TestWindowManager::kFrame), ownerFrame());
    };

    // The first one is framed at once: the program learns the frame and places it by it.
    QDialog first(owner.get());
    first.setFixedSize(300, 200);
    first.show();
    EXPECT_TRUE(WaitUntil([&] { return centred(first); }, kTestDeadlineMs))
        << "the first dialog is not centred on its owner";
    QTest::qWait(200);

    // The second one stands in a pixel square for four seconds, past the program's wait of a
    // second (under two busy loops per core it took up to 1.9 s).
    QDialog second(owner.get());
    ASSERT_NO_FATAL_FAILURE(ShowUnframed(second, QSize(260, 150)));
    QTest::qWait(4000);
    wm->Unstall();
    EXPECT_TRUE(wm->Of(second)->movedTo.empty()) << "moved to" << Places(wm->Of(second)->movedTo) << " while unframed";
    EXPECT_TRUE(centred(second)) << "the late-framed dialog is not centred on its owner";

    QDialog third(owner.get());
    third.setFixedSize(320, 180);
    third.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&third, kTestDeadlineMs));
    ASSERT_TRUE(WaitUntil([&] { return centred(third); }, kTestDeadlineMs))
        << "the third dialog is not centred on its owner";
    // Time for a second placing, which must not come.
    QTest::qWait(500);
    const TestWindowManager::Client &placed = *wm->Of(third);
    EXPECT_EQ(placed.mappedAt, placed.client.topLeft())
        << "mapped at" << Places({placed.mappedAt}) << ", moved to" << Places(placed.movedTo);
    EXPECT_TRUE(placed.movedTo.empty()) << "moved to" << Places(placed.movedTo) << " after it was mapped";
}

// The first dialog of its kind framed late: no frame of its kind is known, so it was placed
// without one. Once the frame comes it is centred with it, by one move, whether the frame came
// within the program's wait of a second for it or past it (kwin held up: a pixel square for four
// seconds); a dialog that someone else moved before that stays where they put it.
enum class MovedBy { Nobody, TheWindowManager, AnotherClient };

struct LateFrameCase {
    const char *name;
    MovedBy movedBy;
    bool pastTheWait;  // framed two seconds after it was moved, which was two seconds after it showed
};
void PrintTo(const LateFrameCase &c, std::ostream *os) { *os << c.name; }

class DialogFramesLate : public DialogFrames, public testing::WithParamInterface<LateFrameCase> {};

TEST_P(DialogFramesLate, TheFirstOfItsKindIsCentredOnceWhenFramedUnlessMovedByAnother)
{
    const QRect ownerFrame = wm->Of(*owner)->client.marginsAdded(TestWindowManager::kFrame);

    QDialog dialog(owner.get());
    ASSERT_NO_FATAL_FAILURE(ShowUnframed(dialog, QSize(300, 200)));
    if (GetParam().pastTheWait)
        QTest::qWait(2000);

    const QPoint by(-40, 30);
    const QPoint movedTo = wm->Of(dialog)->client.topLeft() + by;
    if (GetParam().movedBy == MovedBy::TheWindowManager) {
        wm->MoveBy(dialog, by);
    } else if (GetParam().movedBy == MovedBy::AnotherClient) {
        xcb_connection_t *other = xcb_connect(display.c_str(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(other));
        const uint32_t at[] = {uint32_t(movedTo.x()), uint32_t(movedTo.y())};
        xcb_configure_window(other, xcb_window_t(dialog.winId()), XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, at);
        // Done by the server before the connection closes.
        std::free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr));
        xcb_disconnect(other);
        ASSERT_TRUE(WaitUntil([&] { return wm->Of(dialog)->client.topLeft() == movedTo; }, kTestDeadlineMs));
    }
    if (GetParam().pastTheWait)
        QTest::qWait(2000);
    const std::vector<QPoint> before = wm->Of(dialog)->movedTo;
    wm->Unstall();

    const auto centred = [&] {
        return SameCentre(wm->Of(dialog)->client.marginsAdded(TestWindowManager::kFrame), ownerFrame);
    };
    if (GetParam().movedBy == MovedBy::Nobody) {
        EXPECT_TRUE(before.empty()) << "moved to" << Places(before) << " while unframed";
        EXPECT_TRUE(WaitUntil(centred, kTestDeadlineMs))
            << "not centred on its owner once framed: moved to" << Places(wm->Of(dialog)->movedTo);
        // Time for a second placing, which must not come.
        QTest::qWait(500);
        EXPECT_EQ(wm->Of(dialog)->movedTo.size(), 1u) << "moved to" << Places(wm->Of(dialog)->movedTo);
        EXPECT_TRUE(centred());
    } else {
        // Time for the program to put it back (within its wait it looks every 25 ms), which it
        // must not do.
        QTest::qWait(1500);
        EXPECT_TRUE(wm->Of(dialog)->movedTo == before)
            << "moved to" << Places(wm->Of(dialog)->movedTo) << ", not" << Places(before);
        EXPECT_TRUE(wm->Of(dialog)->client.topLeft() == movedTo)
            << "stands at" << Places({wm->Of(dialog)->client.topLeft()}) << ", not" << Places({movedTo});
    }
}

INSTANTIATE_TEST_SUITE_P(
    DialogFrames, DialogFramesLate,
    testing::Values(LateFrameCase{"WithinTheWaitNobodyMovesIt", MovedBy::Nobody, false},
                    LateFrameCase{"WithinTheWaitTheWindowManagerMovesIt", MovedBy::TheWindowManager, false},
                    LateFrameCase{"WithinTheWaitAnotherClientMovesIt", MovedBy::AnotherClient, false},
                    LateFrameCase{"PastTheWaitNobodyMovesIt", MovedBy::Nobody, true},
                    LateFrameCase{"PastTheWaitTheWindowManagerMovesIt", MovedBy::TheWindowManager, true},
                    LateFrameCase{"PastTheWaitAnotherClientMovesIt", MovedBy::AnotherClient, true}),
    [](const testing::TestParamInfo<LateFrameCase> &info) { return info.param.name; });

// A window manager that puts a dialog into its frame at the screen's corner and moves the frame
// where the dialog was placed only a moment later (kwin does at times) has not moved the dialog:
// once it stands there it is centred with its real frame, whether framed within the program's
// wait of a second or past it.
class DialogFramesParked : public DialogFrames, public testing::WithParamInterface<bool> {};

TEST_P(DialogFramesParked, ADialogFramedAtTheScreensCornerFirstIsCentredOnceWhereItWasPlaced)
{
    const bool pastTheWait = GetParam();
    const QRect ownerFrame = wm->Of(*owner)->client.marginsAdded(TestWindowManager::kFrame);
    QDialog dialog(owner.get());
    wm->ParkNext();
    if (pastTheWait) {
        ASSERT_NO_FATAL_FAILURE(ShowUnframed(dialog, QSize(300, 200)));
        QTest::qWait(2000);
        wm->Unstall();
    } else {
        dialog.setFixedSize(300, 200);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, kTestDeadlineMs));
    }
    ASSERT_TRUE(wm->Of(dialog) && wm->Of(dialog)->parked);
    // The program looks at the dialog at the corner meanwhile.
    QTest::qWait(300);
    EXPECT_TRUE(wm->Of(dialog)->movedTo.empty()) << "moved to" << Places(wm->Of(dialog)->movedTo) << " at the corner";
    wm->Unpark();

    const auto centred = [&] {
        return SameCentre(wm->Of(dialog)->client.marginsAdded(TestWindowManager::kFrame), ownerFrame);
    };
    EXPECT_TRUE(WaitUntil(centred, kTestDeadlineMs))
        << "not centred on its owner once framed where placed: moved to" << Places(wm->Of(dialog)->movedTo);
    // Time for a second placing, which must not come.
    QTest::qWait(500);
    EXPECT_EQ(wm->Of(dialog)->movedTo.size(), 1u) << "moved to" << Places(wm->Of(dialog)->movedTo);
}

INSTANTIATE_TEST_SUITE_P(DialogFrames, DialogFramesParked, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "PastTheWait" : "WithinTheWait");
                         });

// Whether the process `pid` has ended: gone, or a zombie that no one has reaped yet.
bool Ended(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return true;
    const std::size_t name = line.rfind(')');
    return name != std::string::npos && name + 2 < line.size() && line[name + 2] == 'Z';
}

// Whether a server listens at the local socket `path`.
bool Listened(const std::string &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

// A test process that dies (killed, crashed) takes its X server with it: no Xvfb is left holding
// a display or its socket.
// Where a window stands is asked of the X server in more than one round trip. A window manager
// that changes the frame meanwhile must not make the answer one of two states: the place from
// before with the frame from after is a window that seems to stand where it was placed although
// it was moved (a dialog the user moved while it was still unframed would be centred again).
TEST(WindowPlaceX11, APlaceReadWhileTheWindowManagerChangesTheFrameIsOneStateOfIt)
{
    const std::string display = QtOnAnXServerOfItsOwn();
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    QWidget window;
    window.setGeometry(100, 100, 300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kTestDeadlineMs));

    // The frame, on a connection of its own, in turn a pixel square at 100,100 with the window at
    // its corner (a frame still being made), and made at 600,400 with the window at 5,26 in it.
    const xcb_window_t client = xcb_window_t(window.winId());
    std::atomic<bool> framed{false}, stop{false};
    std::thread frames([&] {
        xcb_connection_t *c = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(c))
            return;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        const xcb_window_t frame = xcb_generate_id(c);
        const uint32_t overrideRedirect = 1;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, frame, root, 600, 400, 310, 231, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
        xcb_reparent_window(c, client, frame, 5, 26);
        xcb_map_window(c, frame);
        const auto roundTrip = [c] { std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); };
        roundTrip();
        framed = true;
        for (bool square = true; !stop; square = !square) {
            const uint32_t frameAt[] = {square ? 100u : 600u, square ? 100u : 400u, square ? 1u : 310u, square ? 1u : 231u};
            const uint32_t windowAt[] = {square ? 0u : 5u, square ? 0u : 26u};
            xcb_configure_window(c, frame, kPlaceAndSize, frameAt);
            xcb_configure_window(c, client, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, windowAt);
            roundTrip();
        }
        xcb_disconnect(c);
    });
    ASSERT_TRUE(WaitUntil([&] { return framed.load(); }, kTestDeadlineMs));
    // A frame that holds the window is the one made at 600,400 (with the window at 5,26 in it, or
    // at its corner for the moment between the two requests that make it).
    int known = 0;
    std::vector<std::string> mixed;
    for (int i = 0; i < 2000; ++i) {
        const WindowPlace place = ReportedPlace(window);
        if (!place.frameKnown)
            continue;  // the pixel square holds no window: a frame being made
        ++known;
        if (place.FrameRect() != QRect(600, 400, 310, 231))
            mixed.push_back(Places({place.client.topLeft()}));
    }
    stop = true;
    frames.join();
    EXPECT_GT(known, 0);
    EXPECT_TRUE(mixed.empty()) << mixed.size() << " of " << known << " answers with a frame made elsewhere than the"
                               << " frame stands, the window at" << (mixed.empty() ? std::string() : mixed.front());
}

// The application's XInput 2 mask on the root window for one device, asked on its own connection
// (XIGetSelectedEvents answers for the client that asks); 0 where it selects nothing there.
uint32_t SelectedOnRoot(xcb_connection_t *c, uint16_t device)
{
    Reply<xcb_query_extension_reply_t> xi(xcb_query_extension_reply(c, xcb_query_extension(c, 15, "XInputExtension"), nullptr),
                                          &std::free);
    if (!xi || !xi->present)
        return 0;
    struct {
        uint8_t major, minor;
        uint16_t length;
        uint32_t window;
    } request{0, 60, 0, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root};
    iovec parts[3] = {};
    parts[2].iov_base = &request;
    parts[2].iov_len = sizeof request;
    xcb_protocol_request_t protocol{1, nullptr, xi->major_opcode, 0};
    xcb_generic_error_t *error = nullptr;
    Reply<uint8_t> reply(
        static_cast<uint8_t *>(xcb_wait_for_reply(c, xcb_send_request(c, XCB_REQUEST_CHECKED, &parts[2], &protocol), &error)),
        &std::free);
    std::free(error);
    if (!reply)
        return 0;
    uint16_t count = 0;
    std::memcpy(&count, reply.get() + 8, 2);
    const uint8_t *at = reply.get() + 32;
    for (uint16_t i = 0; i < count; ++i) {
        uint16_t id = 0, words = 0;
        std::memcpy(&id, at, 2);
        std::memcpy(&words, at + 2, 2);
        uint32_t mask = 0;
        if (words)
            std::memcpy(&mask, at + 4, 4);
        if (id == device)
            return mask;
        at += 4 + std::size_t(words) * 4;
    }
    return 0;
}

// A window of the program's whose holds are followed, on an X server of the test's own, and
// another client that holds the pointer over it: a hold of the window's, watched (the raw events
// of the master devices selected on the root window) until it ends.
class WindowHeldX11 : public testing::Test {
protected:
    // destroy() takes the native window away and leaves the widget.
    struct Window : QWidget {
        using QWidget::destroy;
    };
    static constexpr uint32_t kRawEvents = 1u << 13 | 1u << 14 | 1u << 15 | 1u << 16 | 1u << 17;

    void SetUp() override
    {
        ASSERT_FALSE(QtOnAnXServerOfItsOwn().empty()) << "Xvfb did not start";
        window = std::make_unique<Window>();
        window->setFixedSize(300, 200);
        window->move(100, 100);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), kTestDeadlineMs));
        FollowHolds(*window, [&](bool) { ++told; });
        own = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
        allBefore = SelectedOnRoot(own, 0);
        mastersBefore = SelectedOnRoot(own, 1);
        ASSERT_NE(allBefore, 0u) << "Qt selects nothing on the root window";
        other = xcb_connect(qgetenv("DISPLAY").constData(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(other));
        root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    }
    void TearDown() override
    {
        if (other)
            xcb_disconnect(other);
        window.reset();
    }

    void RoundTrip() const { std::free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr)); }
    void PointerTo(QPoint at) const
    {
        xcb_warp_pointer(other, XCB_NONE, root, 0, 0, 0, 0, int16_t(at.x()), int16_t(at.y()));
        RoundTrip();
    }
    // The other client's grab of the pointer over the window, once the program watches it as the
    // window's.
    void HoldOverTheWindow()
    {
        PointerTo(window->geometry().center());
        QTest::qWait(100);
        Reply<xcb_grab_pointer_reply_t> grab(
            xcb_grab_pointer_reply(other,
                                   xcb_grab_pointer(other, 0, root, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE,
                                                    XCB_CURRENT_TIME),
                                   nullptr),
            &std::free);
        ASSERT_TRUE(grab && grab->status == XCB_GRAB_STATUS_SUCCESS);
        // The raw events are watched while the hold is known: for the master devices alone.
        EXPECT_TRUE(WaitUntil([&] { return (SelectedOnRoot(own, 1) & kRawEvents) == kRawEvents; }, kTestDeadlineMs))
            << "the hold is not watched";
        EXPECT_EQ(SelectedOnRoot(own, 0), allBefore) << "the selection for every device changed while the hold is watched";
    }

    std::unique_ptr<Window> window;
    int told = 0;
    xcb_connection_t *own = nullptr;
    uint32_t allBefore = 0, mastersBefore = 0;
    xcb_connection_t *other = nullptr;
    xcb_window_t root = 0;
};

// The pointer then taken off the window and the grab ended, with no input after it: the window
// hears nothing of the end, and is told of it all the same. What the program selects on the root
// window meanwhile leaves the application's own selection there as it was (Qt's of every device).
TEST_F(WindowHeldX11, AHoldThatEndsWithNoEventToTheWindowIsToldAndLeavesTheRootsSelectionsAsTheyWere)
{
    ASSERT_NO_FATAL_FAILURE(HoldOverTheWindow());
    PointerTo(QPoint(800, 600));
    QTest::qWait(300);
    const int before = told;
    xcb_ungrab_pointer(other, XCB_CURRENT_TIME);
    RoundTrip();
    EXPECT_TRUE(WaitUntil([&] { return told > before; }, kTestDeadlineMs)) << "the hold's end is not told";
    EXPECT_TRUE(WaitUntil([&] { return SelectedOnRoot(own, 1) == mastersBefore; }, kTestDeadlineMs))
        << "the raw events are still selected";
    EXPECT_EQ(SelectedOnRoot(own, 0), allBefore);
}

// The window's native window gone while the hold lasts: nothing of it is held any more, and
// nothing is watched (before, the question stopped short of that and asked again every 200 ms).
TEST_F(WindowHeldX11, AHoldOfAWindowWhoseNativeWindowIsGoneIsWatchedNoMore)
{
    ASSERT_NO_FATAL_FAILURE(HoldOverTheWindow());
    window->destroy();
    EXPECT_TRUE(WaitUntil([&] { return SelectedOnRoot(own, 1) == mastersBefore; }, kTestDeadlineMs))
        << "the raw events are still selected";
    EXPECT_EQ(SelectedOnRoot(own, 0), allBefore);
    xcb_ungrab_pointer(other, XCB_CURRENT_TIME);
    RoundTrip();
}

TEST(XvfbServer, EndsWithTheTestProcessThatStartedIt)
{
    int said[2];
    ASSERT_EQ(::pipe2(said, O_CLOEXEC), 0);
    const pid_t test = ::fork();
    ASSERT_GE(test, 0);
    if (test == 0) {
        const XvfbServer server(QStringLiteral("640x480"));
        const std::string line = std::to_string(server.Pid()) + " " + server.Display().toStdString() + "\n";
        if (::write(said[1], line.data(), line.size()) != ssize_t(line.size()))
            ::_exit(1);
        for (;;)
            ::pause();
    }
    ::close(said[1]);
    std::istringstream line(test_process::ReadLine(said[0]));
    ::close(said[0]);
    pid_t xvfb = -1;
    std::string display;
    line >> xvfb >> display;
    // Its socket, told from one that a server started later on the same display makes.
    struct stat socket {};
    const std::string socketPath = "/tmp/.X11-unix/X" + (display.empty() ? std::string() : display.substr(1));
    const bool listens = ::stat(socketPath.c_str(), &socket) == 0;
    ::kill(test, SIGKILL);
    ::waitpid(test, nullptr, 0);
    ASSERT_GT(xvfb, 0) << "Xvfb did not start";
    ASSERT_TRUE(listens) << "no socket " << socketPath;

    bool ended = Ended(xvfb);
    for (QDeadlineTimer deadline(kTestDeadlineMs); !ended && !deadline.hasExpired(); ended = Ended(xvfb))
        QThread::msleep(10);
    if (!ended)
        ::kill(xvfb, SIGKILL);
    EXPECT_TRUE(ended) << "Xvfb " << display << " outlived the test process that started it";
    // A server started since on the same display may have been given the same inode number (ext4
    // reuses a freed one at once): one it left is one that nobody listens at.
    struct stat now {};
    const bool same =
        ::stat(socketPath.c_str(), &now) == 0 && now.st_ino == socket.st_ino && now.st_dev == socket.st_dev;
    EXPECT_FALSE(same && !Listened(socketPath)) << "its socket " << socketPath << " is left";
}

}  // namespace
