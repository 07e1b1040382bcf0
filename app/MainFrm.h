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

    // The main view's title drag tells the frame of itself, which it alone knows: it is under way
    // from its first move to its drop (`TitleDragHandedOver` where the view, having followed the
    // pointer itself, hands the move to the window manager: the move begins there). `press` is where it was
    // pressed, in the window's logical pixels. While it is under way (the window manager moves the
    // window, or the view does where none takes the move), a screen it comes to changes nothing:
    // the window keeps its size under the user's hand. The drop is the frame's alone, placed once
    // the window manager let go of the pointer (where its move put the window is known then), one
    // request of size and place at most, for the monitor that holds the centre of the window as
    // pressed with its press point under the pointer (the nearest monitor where none does): where
    // that monitor has the ratio the drag began at, the window stays where the drag left it, past
    // the screen's edges too, unless nothing but the drag moved it, where the press point goes
    // under the pointer: the window manager never took the pointer before the release (`move`
    // Never: the view's own drag, or a move handed over and cancelled at the release) and the
    // window stands where the drag or the handed-over move began (`TitleDragHandedOver`); or the
    // window manager held the pointer (Held) and the window stands where the drag began (its
    // move saw none of the drag's motions, or none it follows); where it has another ratio the
    // window takes that monitor's fitted size, its press
    // point under the pointer as near as standing wholly on it allows. The pointer is where the
    // button came up (`releasedAt`, in the window system's pixels) where the view was told, else
    // where it is. A drop whose release the view did not see takes the window as it stands.
    // Whether the window manager took the move, as the X server said of the pointer from the
    // hand-over to the release: it never took the pointer (or none was handed the move), or it
    // held it.
    enum class WindowManagerMove { Never, Held };
    void TitleDragMoves(QPointF press);
    void TitleDragHandedOver();
    // The release reached the window itself after the drop was told: the window manager took the
    // pointer only after the button came up.
    void TitleDragReleasedFirst();
    void TitleDragDropped(bool releaseSeen, std::optional<QPoint> releasedAt = std::nullopt,
                          WindowManagerMove move = WindowManagerMove::Never);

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

private:
    void CloseActiveChild();
    void OpenMainView(int mode);
    void WatchScreen(QScreen *screen);
    void OnScreenGeometryChanged(QScreen *screen);
    // Every screen at the largest ratio at or below the user's that fits the window, and, when
    // asked, the window on its screen's available area where the window system lets a program
    // place it.
    void FitToScreens(bool keepOnScreen);
    // A screen that came since the last fit without a change of the display gets its ratio.
    void RefitNewScreens();
    // The window draws at its screen's ratio again where the window system kept it at another
    // (Wayland: an output whose scale changed under the window): it is made again, shown as at
    // the start.
    void TakeTheScreensScale();
    // A Wayland output told its properties: a scale that changed alone, which Qt tells the
    // application nothing of, fits the screens as a change of scale does, and the window is then
    // made again where it still draws at the old scale (TakeTheScreensScale).
    void OnOutputsTold();
    // The window now stands on a screen of another ratio than the one its size was given at.
    // Moved there by the window manager in the view's title drag, it is left to the move and
    // placed at the drop; moved there by the view's own drag, it takes that screen's fitted size
    // at once, its press point under the pointer; moved there by anyone else (another program),
    // it takes that screen's fitted size at once, its top left corner where it was, moved the
    // least that keeps it wholly on that screen's available area; moved by the window manager's
    // own move (Alt and a drag, the keyboard move), it does so once the move let go of it, the
    // point under the pointer kept where the pointer is over it.
    void OnWindowScreenChanged();
    // Under X11 the window system put the window on a screen of another ratio, which Qt is not told
    // of until the program places it there (KeepScreenChangesFromQt); `dragged`: told once another
    // client let go of the window, which it moved with the pointer (the window manager's own move).
    void OnMovedToAnotherRatio(bool dragged);
    // Under Wayland the window stands on the output its surface entered last, where the compositor
    // put it (Qt keeps the one entered first while the surface overlaps it: SurfaceOutputs.h), and
    // takes that output's ratio once Qt takes the output's scale (when the surface leaves the first).
    void FollowTheOutputEnteredLast();
    // The view's title drag under way, as the view told it.
    struct TitleDrag {
        QPointF press;
        qreal ratio = 0;  // the ratio its size was given at when the drag began
        // The window's top left then, and where the view handed the move over after it followed
        // the pointer itself, in the window system's pixels.
        std::optional<QPoint> startedAt;
        std::optional<QPoint> handedOverAt;
        WindowManagerMove move = WindowManagerMove::Never;  // as told at the drop
    };
    // The drop of the view's title drag whose release the view saw (see TitleDragDropped).
    void PlaceTheDrop(const TitleDrag &drag, std::optional<QPoint> releasedAt);
    // The window as it stands takes the fitted size of the monitor that holds its centre (the
    // nearest where none does), its top left corner where it is (`aroundPointer`: the point under
    // the pointer, the one a window manager's move grabbed, which the keeper of holds judged),
    // moved the least that keeps it wholly on that monitor's available area; nothing where it has
    // that size and stands there.
    void FitToItsMonitor(bool aroundPointer);
    // Gives the window the fitted size of `target` and a place wholly on its available area, the
    // point at `anchor` of the window at `before` (in the window system's pixels) kept where it is
    // as near as that allows: one request, none where it `stands` there already.
    void Settle(const QScreen &target, const QRect &stands, const QRect &before, QPoint anchor);
    // The window system gets the window's size at the window's current ratio: Qt passes a size on
    // only when it changes.
    void GiveWindowSystemTheSize();
    void PlaceChild();
    void SetFixedFrame(int width, int height);

    CChildFrame *m_child = nullptr;
    ViewFactory m_mainViewFactory;
    ViewFactory m_captionViewFactory;
    std::function<void()> m_onClose;
    // Each screen's ratio as the desktop gave it when last seen (CScreenFit::DesktopRatio).
    std::map<QScreen *, qreal> m_desktopRatios;
    bool m_fitting = false;  // the program's own change of Qt's factors is under way
    bool m_watchingWindowScreen = false;
    qreal m_windowRatio = 0;  // the window's ratio when its size was last given to the window system
    std::optional<TitleDrag> m_titleDrag;  // the view's title drag under way, as the view told it
};
