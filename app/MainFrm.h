#pragma once
// The program's main window: a frameless top-level window of 1204 x 699 pixels whose visible area
// is the inner 1200 x 695 (a 2-pixel margin is masked off), so that only the main view's skin
// shows. It is centred on its screen where the window system lets a program place its windows
// (X11; on Wayland the compositor places it), and a change of the screens (one added or removed,
// another primary one, another resolution) moves it to the top left at 1254 x 706. A change of a
// screen's scale alone is none: the window keeps its size and is drawn again at the new ratio, as
// it is when it moves to a screen of another scale. Its
// one child frame carries the main view; the view draws the title strip and drags the window.
//
// It also carries the start page's commands: 8000 and 8001 open the main view in view mode 1 or 2,
// 32774 opens the start page. Nothing in the program sends them.

#include "platform/WinCompat.h"

#include <QPointF>
#include <QRect>
#include <QSize>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>

class CChildFrame;
class QScreen;

class CMainFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 1204, kHeight = 699;
    static constexpr int kDisplayChangeWidth = 1254, kDisplayChangeHeight = 706;
    static constexpr int kRegionMargin = 2;  // masked off on each side
    static constexpr int ID_CAPTION_MODE1 = 8000, ID_CAPTION_MODE2 = 8001, ID_SHOW_CAPTION_VIEW = 32774;

    explicit CMainFrame(QWidget *parent = nullptr);
    ~CMainFrame() override;

    // Size, position and window flags before the window is first shown.
    bool PreCreateWindow();
    // Centres the window on its screen; 0.
    int OnCreate();
    // The window's visible region for its size: the rectangle less the margin on every side.
    static QRect VisibleRect(QSize size);
    // Where a window of this size is centred in the area, kept inside it at the top left when it
    // does not fit (as a centred window is kept on its monitor).
    static QPoint CentredOrigin(const QRect &area, QSize size);
    // After a change of the screens: top left, 1254 x 706, raised and shown; 1.
    int OnDisplayChange();
    // Whether a screen whose ratio went from `ratioBefore` to `ratioAfter` changed its scale (its
    // device pixels may change with it where the platform reports its size at a whole scale, as
    // Wayland does), rather than its display.
    static bool IsScaleChange(qreal ratioBefore, qreal ratioAfter);

    // The start page's commands.
    void OnOpenMainView1();
    void OnOpenMainView2();
    void OnOpenCaptionView();

    // What the commands open in a new child frame: the main view (with its document) and the start
    // page. Set by the application; each returns the new widget, made with the given parent.
    using ViewFactory = std::function<QWidget *(QWidget *parent)>;
    void SetViewFactories(ViewFactory mainView, ViewFactory captionView);
    // Runs when the window is closed by the window system (Alt+F4, the window list, the end of the
    // session): the tear-down, without the view's exit question.
    void SetCloseHandler(std::function<void()> handler) { m_onClose = std::move(handler); }

    // The child frame that carries the current view (null when none).
    CChildFrame *ActiveChild() const { return m_child; }
    // Places a new child frame with this view in it, closing the current one.
    CChildFrame *OpenChild(QWidget *view);

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void changeEvent(QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void CloseActiveChild();
    void OpenMainView(int mode);
    void WatchScreen(QScreen *screen);
    void OnScreenGeometryChanged(QScreen *screen);
    // Every screen at the largest ratio at or below the user's that fits the window, and, when
    // asked, the window on its screen's available area where the window system lets a program
    // place it.
    void FitToScreens(bool keepOnScreen);
    // The window now stands on another screen (moved there by the user, the window manager or
    // another program): it takes that screen's fitting ratio at its size in logical pixels, once.
    // A drag still under way (a mouse button held) is left alone until its drop; a drag of the
    // window's own press drops it on the screen that holds the centre of the window as pressed,
    // its press point under the pointer. Where the window system lets a program place its
    // windows, the window then stands wholly on that screen's available area, moved the least
    // from where its new size puts it: after a drag the press point stays under the pointer as
    // near as that allows, else the top left corner stays. The window's centre, by which Qt
    // gives a window its screen, then stays on that screen.
    void OnWindowScreenChanged();
    // The window system gets the window's size at the window's current ratio: Qt passes a size on
    // only when it changes.
    void GiveWindowSystemTheSize();
    void PlaceChild();
    void SetFixedFrame(int width, int height);

    CChildFrame *m_child = nullptr;
    ViewFactory m_mainViewFactory;
    ViewFactory m_captionViewFactory;
    std::function<void()> m_onClose;
    // Each screen's device pixels and ratio when last seen.
    struct ScreenState {
        QSize device;
        qreal ratio = 1;
    };
    std::map<QScreen *, ScreenState> m_screens;
    bool m_fitting = false;  // the program's own change of Qt's factors is under way
    bool m_watchingWindowScreen = false;
    qreal m_windowRatio = 0;  // the window's ratio when its size was last given to the window system
    // A drag that brought the window to another screen: the fit waits for its drop.
    QTimer m_dropWait;
    bool m_dropped = false;      // the fit waited for a button: it places the press point
    std::optional<QPointF> m_pressPoint;  // the window's own left press, in its pixels, until its release
    std::optional<QPointF> m_dragPress;   // that press, where it began the drag the fit waits for
    bool m_releaseSeen = false;  // the button is up at the window system; the program's own release is taken in next
};
