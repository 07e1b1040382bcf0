/*
 * A scrolling grid control that paints its fixed header cells and scrolled cells from the cell
 * data, and turns points into cells and cells into rectangles through GridGeometry and the current
 * scroll position. Scrolling moves by whole rows and columns. The mouse and keys move the focus
 * cell and selection, start in-place editors, and run a context menu, and the owner hears about
 * all of it through WM_NOTIFY and WM_COMMAND messages. m_focus, m_nMouseMode and
 * m_leftClickDownCell carry state between these handlers, and m_bAllowDraw gates painting and
 * scroll-bar updates. Create or SubclassWindow (through DDX_GridCtrl) must attach the grid first.
 * CComboGridCtrl limits chosen columns to lists of texts and edits them with a list.
 */
#include "grid/GridCtrl.h"

#include "grid/InPlaceEdit.h"
#include "grid/TitleTip.h"
#include "grid/VisibleText.h"

#include "controls/CtrlMessages.h"
#include "platform/GlobalData.h"
#include "platform/qt/DrawText.h"
#include "platform/qt/Fonts.h"
#include "platform/qt/MenuPlace.h"
#include "platform/qt/QtGlobals.h"
#include "platform/qt/WindowMessages.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMetaObject>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>

#include <algorithm>
#include <stdexcept>

namespace {

// CRect right and bottom are exclusive here. Example: CRect{0, 0, 10, 5} becomes a 10×5 QRect at
// the origin.
QRect ToQRect(const CRect &r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// The whole area of a cell whose rectangle ends on its last pixel.
QRect CellArea(const CRect &r) { return QRect(r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1); }

// An empty or inverted rectangle draws nothing, so callers can pass edges that cross.
void Fill(QPainter &p, int l, int t, int r, int b, const QColor &c)
{
    if (r > l && b > t)
        p.fillRect(QRect(l, t, r - l, b - t), c);
}

// The context menu's texts; the Delete item's text is set at each right-button press.
QString MenuLoadText(bool cn) { return cn ? QStringLiteral("加载 机器预置场景(&E)") : QStringLiteral("Load Machine Preset(&E)"); }
QString MenuSaveAsText(bool cn)
{
    return cn ? QStringLiteral("另存为 机器预置场景(&I)") : QStringLiteral("Save As Machine Preset(&I)");
}
QString MenuDeleteText(bool cn)
{
    return cn ? QStringLiteral("删除 机器预置场景(&D)") : QStringLiteral("Delete Machine Preset(&D)");
}

bool g_bInGridSize = false;  // one guard for every grid: a resize never nests
}  // namespace

// ---- construction and attachment ------------------------------------------------------------------

CGridCtrl::CGridCtrl(int rows, int cols, int fixedRows, int fixedCols, QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setFrameStyle(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent fills every pixel of the viewport itself, so Qt need not erase it first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, move events arrive only while a button is held.
    viewport()->setMouseTracking(false);
    // The grid is always a drop target; while drag and drop is off it refuses every drop.
    setAcceptDrops(true);
    // A scroll area's drag events reach its viewport, so the viewport must accept drops as well.
    viewport()->setAcceptDrops(true);

    const GridSystemColours sys = ReadSystemColours();
    m_sys = sys;
    m_logFont = DefaultDialogFont();
    m_font = m_logFont;
    // A negative value means a wheel notch scrolls a page; see wheelEvent.
    m_nWheelLines = ReadWheelScrollLines();

    SetRowCount(rows);
    SetColumnCount(cols);
    SetFixedRowCount(fixedRows);
    SetFixedColumnCount(fixedCols);

    m_crText = sys.windowText;
    m_crTextBk = sys.window;
    // m_crBk colours the space beyond the last row and column; see FillBackground.
    m_crBk = sys.shadow;
    m_crFixedText = sys.windowText;
    m_crFixedBk = sys.face;
    m_selected.clear();
    m_prevSelected.clear();

    BuildContextMenu();

    // actionTriggered arrives before the bar applies its own step; OnBarAction turns it into the
    // grid's row and column steps.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this](int a) { OnBarAction(SB_VERT, a); });
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this, [this](int a) { OnBarAction(SB_HORZ, a); });

    // An in-place editor reports the end of its edit here.
    CMessageTable::Ensure(this)->On(WM_NOTIFY, [this](WPARAM w, LPARAM l) -> LRESULT {
        // Only LVN_ENDLABELEDIT from the editor's control id is handled; any other notification is
        // answered with 0.
        const auto *nm = reinterpret_cast<const GRID_NOTIFY *>(l);
        if (w == WPARAM(IDC_GRID_INPLACE) && nm && nm->hdr.code == LVN_ENDLABELEDIT)
            return OnEndEditNotify(*nm);
        return 0;
    });
}

CGridCtrl::~CGridCtrl()
{
    // The owner may be half destroyed (its children go last): tell it nothing from here on.
    m_bDestroying = true;
    m_bAllowDraw = false;
    // An editor still open goes first and quietly: there is no grid left to take its text.
    const QObjectList children = viewport()->children();
    for (QObject *child : children) {
        if (auto *edit = qobject_cast<CInPlaceEdit *>(child)) {
            edit->Dismiss();
            delete edit;
        } else if (auto *list = qobject_cast<CInPlaceList *>(child)) {
            list->Dismiss();
            delete list;
        }
    }
    DeleteAll();
}

// Each action's data is a command id. TrackContextMenu returns it and OnRButtonDown posts it to
// the owner. The Delete action starts with empty text and gets its text at each right-button
// press.
void CGridCtrl::BuildContextMenu()
{
    const bool cn = g_bChinese.load() != 0;
    m_pMenu = new QMenu(this);
    m_pMenu->addAction(MenuLoadText(cn))->setData(ID_GRID_PRESET_LOAD);
    m_pMenu->addAction(MenuSaveAsText(cn))->setData(ID_GRID_PRESET_SAVEAS);
    m_pMenu->addAction(QString())->setData(ID_GRID_PRESET_DELETE);
}

// Always returns true. Every row and column goes back to the default size, which replaces sizes
// set before this call. WS_BORDER gives a plain one-pixel box.
bool CGridCtrl::Create(const QRect &rect, QWidget *parent, int id, unsigned style)
{
    setParent(parent);
    setGeometry(rect);
    SetCtrlId(this, id);
    if (style & WS_BORDER) {
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setLineWidth(1);
    }
    std::fill(m_rowHeights.begin(), m_rowHeights.end(), m_nDefRowHeight);
    std::fill(m_colWidths.begin(), m_colWidths.end(), m_nDefColWidth);
    m_bAttached = true;
    CreateTitleTip();
    UpdateScrollBars();
    show();
    return true;
}

bool CGridCtrl::SubclassWindow(QWidget *control)
{
    // Refuses a null control, a control with no parent, or the grid itself, because the grid takes
    // the control's place under that parent.
    if (!control || !control->parentWidget() || control == this)
        return false;
    setParent(control->parentWidget());
    setGeometry(control->geometry());
    SetCtrlId(this, GetCtrlId(control));
    if (auto *frame = qobject_cast<QFrame *>(control)) {
        setFrameStyle(frame->frameStyle());
        setLineWidth(frame->lineWidth());
    } else {
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setLineWidth(1);
    }
    const bool visible = !control->isHidden();
    // The grid takes the control's place in the stacking order. The control is hidden at once and
    // deleted later from the event loop, and the grid copies the visibility it had.
    stackUnder(control);
    control->hide();
    control->deleteLater();
    m_bAttached = true;
    CreateTitleTip();
    // The grid's own font, as the window is taken over.
    SetFont(m_logFont);
    UpdateScrollBars();
    setVisible(visible);
    return true;
}

// A grid that is already attached returns at once, so repeated calls do nothing. Otherwise it
// takes the first other child of the dialog that has the id, and throws logic_error when there is
// none or the takeover fails.
void DDX_GridCtrl(QWidget *dialog, int id, CGridCtrl &grid)
{
    if (grid.IsAttached())
        return;
    QWidget *control = nullptr;
    if (dialog)
        for (QWidget *w : dialog->findChildren<QWidget *>())
            if (w != &grid && GetCtrlId(w) == id) {
                control = w;
                break;
            }
    if (!control || !grid.SubclassWindow(control))
        throw std::logic_error("DDX_GridCtrl: no control to attach the grid to");
}

int CGridCtrl::GetCtrlIdOfGrid() const { return GetCtrlId(this); }

// Creates the tip at most once, and only when title tips are on, as a child of the viewport.
void CGridCtrl::CreateTitleTip()
{
    if (!m_bTitleTips || m_pTitleTip)
        return;
    m_pTitleTip = new CTitleTip;
    m_pTitleTip->Create(viewport());
}

// ---- font ------------------------------------------------------------------------------------------

void CGridCtrl::SetFont(const QFont &font, bool)
{
    // Only the default sizes change; rows and columns that already have a size keep it. Example: a
    // space 4 px wide, a height of 13 and leading 0 give a margin of 4 and a row height of 21; an
    // average character width of 6 gives a column width of 72 + 8 = 80.
    SetLogFont(font);
    m_font = font;
    QWidget::setFont(font);
    const QFontMetrics fm(m_font);
    m_nMargin = fm.horizontalAdvance(QLatin1Char(' '));
    m_nDefRowHeight = fm.height() + std::max(0, fm.leading()) + 2 * m_nMargin;
    m_nDefColWidth = 12 * fm.averageCharWidth() + 2 * m_nMargin;
    viewport()->update();
}

// A heading is measured in m_logFont at weight 600 with a margin on each side. Example: text 50×13
// with a margin of 4 gives 58×21.
CSize CGridCtrl::MeasureText(const QString &text, bool heading) const
{
    QFont f = heading ? m_logFont : m_font;
    if (heading)
        f.setWeight(FontWeightFromWin(600));
    const QSize s = QFontMetrics(f).size(Qt::TextSingleLine, text);
    return {s.width() + 2 * m_nMargin, s.height() + 2 * m_nMargin};
}

// ---- system settings --------------------------------------------------------------------------------

GridSystemColours CGridCtrl::ReadSystemColours() const
{
    const QPalette &pal = palette();
    return {ToColorRef(pal.color(QPalette::Active, QPalette::Text)), ToColorRef(pal.color(QPalette::Active, QPalette::Base)),
            ToColorRef(pal.color(QPalette::Active, QPalette::Button)), ToColorRef(pal.color(QPalette::Active, QPalette::Dark))};
}

QColor CGridCtrl::SysColour(int role) const { return palette().color(QPalette::Active, QPalette::ColorRole(role)); }

// Qt's wheel setting is used as it stands, except that any negative value becomes -1.
int CGridCtrl::ReadWheelScrollLines() const
{
    const int lines = QGuiApplication::styleHints()->wheelScrollLines();
    return lines < 0 ? -1 : lines;
}

// Also rereads the wheel setting, which a palette change alone (changeEvent) leaves as it was.
void CGridCtrl::RefreshSystemSettings()
{
    OnSysColorChange(ReadSystemColours());
    m_nWheelLines = ReadWheelScrollLines();
    viewport()->update();
}

void CGridCtrl::changeEvent(QEvent *e)
{
    QAbstractScrollArea::changeEvent(e);
    if (e->type() == QEvent::PaletteChange) {
        OnSysColorChange(ReadSystemColours());
        viewport()->update();
    }
}

// ---- painting ------------------------------------------------------------------------------------------

void CGridCtrl::paintEvent(QPaintEvent *e)
{
    if (!m_bAllowDraw)
        return;
    QPainter p(viewport());
    const QRect r = e->rect();
    // QRect's right() and bottom() are the last pixel, so 1 is added to get CRect's exclusive
    // edges. Example: QRect(0, 0, 10, 5) gives right 10 and bottom 5.
    DrawGrid(p, CRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1});
}

void CGridCtrl::DrawGrid(QPainter &p, const CRect &clip)
{
    if (clip.IsRectEmpty())
        return;
    // The order is background, then the fixed top-left block, then the fixed cells of the visible
    // rows and columns, then the scrolled cells, then the grid lines on top. Each cell rectangle
    // ends on its last pixel (x + w - 1).
    FillBackground(p, clip);

    const int fixedH = GetFixedRowHeight(), fixedW = GetFixedColumnWidth();
    CRect vis;
    const CGridCellRange range = GetVisibleCellRange(&vis);

    // The top-left block of fixed cells.
    for (int r = 0, y = 0; r < m_nFixedRows; y += GetRowHeight(r), ++r)
        for (int c = 0, x = 0; c < m_nFixedCols; x += GetColumnWidth(c), ++c)
            DrawFixedCell(p, r, c, CRect{x, y, x + GetColumnWidth(c) - 1, y + GetRowHeight(r) - 1});

    // Walks rows (from a top edge) and columns (from a left edge), skipping what the clip misses.
    const auto walk = [&](int r0, int r1, int y0, int c0, int c1, int x0, auto draw) {
        // Rows wholly above the clip only move y down; the first row that starts at or below
        // clip.bottom ends the walk. Columns do the same against the clip's left and right edges.
        for (int r = r0, y = y0; r <= r1; ++r) {
            const int h = GetRowHeight(r);
            if (y >= clip.bottom)
                break;
            if (y + h - 1 < clip.top) {
                y += h;
                continue;
            }
            for (int c = c0, x = x0; c <= c1; ++c) {
                const int w = GetColumnWidth(c);
                if (x >= clip.right)
                    break;
                if (x + w - 1 >= clip.left)
                    draw(r, c, CRect{x, y, x + w - 1, y + h - 1});
                x += w;
            }
            y += h;
        }
    };
    const auto fixedCell = [&](int r, int c, CRect rc) { DrawFixedCell(p, r, c, rc); };
    const auto cell = [&](int r, int c, CRect rc) { DrawCell(p, r, c, rc); };
    // The fixed columns beside the visible rows, then the fixed rows above the visible columns,
    // then the scrolled cells; each walk starts below or beside the fixed area.
    walk(range.minRow, range.maxRow, fixedH, 0, m_nFixedCols - 1, 0, fixedCell);
    walk(0, m_nFixedRows - 1, 0, range.minCol, range.maxCol, fixedW, fixedCell);
    walk(range.minRow, range.maxRow, fixedH, range.minCol, range.maxCol, fixedW, cell);

    // Grid lines on each scrolled cell's last pixel column and row.
    p.setPen(QPen(ToQColor(m_crGridLine), 1));
    if (m_nGridLines == GVL_VERT || m_nGridLines == GVL_BOTH) {
        // x sums the column widths, so x - 1 is the last pixel of each column, and the line runs
        // down only through the visible cells.
        for (int c = range.minCol, x = fixedW; c <= range.maxCol; ++c) {
            x += GetColumnWidth(c);
            if (vis.bottom > fixedH)
                p.drawLine(x - 1, fixedH, x - 1, vis.bottom - 1);
        }
    }
    if (m_nGridLines == GVL_HORZ || m_nGridLines == GVL_BOTH) {
        for (int r = range.minRow, y = fixedH; r <= range.maxRow; ++r) {
            y += GetRowHeight(r);
            if (vis.right > fixedW)
                p.drawLine(fixedW, y - 1, vis.right - 1, y - 1);
        }
    }
}

// r is the rectangle of the visible cells. The fixed column strip and the fixed row strip take the
// fixed background, the scrolled cells take the text background, and the space right of and below
// the cells takes m_crBk. Every fill is cut to the clip c.
void CGridCtrl::FillBackground(QPainter &p, const CRect &c)
{
    if (c.IsRectEmpty())
        return;
    CRect r;
    GetVisibleCellRange(&r);
    const int fixedW = GetFixedColumnWidth(), fixedH = GetFixedRowHeight();
    const QColor fixedBk = ToQColor(m_crFixedBk), textBk = ToQColor(m_crTextBk), bk = ToQColor(m_crBk);
    if (c.left < fixedW && c.top < r.bottom)
        Fill(p, c.left, c.top, fixedW, r.bottom, fixedBk);
    if (c.top < fixedH && fixedW < c.right && c.left < r.right)
        Fill(p, fixedW - 1, c.top, r.right, fixedH, fixedBk);
    Fill(p, std::max({c.left, r.left, fixedW}), std::max({c.top, r.top, fixedH}), std::min(c.right, r.right),
         std::min(c.bottom, r.bottom), textBk);
    if (r.right < c.right)
        Fill(p, r.right, c.top, c.right, c.bottom, bk);
    if (r.bottom < c.bottom && c.left < r.right)
        Fill(p, c.left, r.bottom, r.right, c.bottom, bk);
}

void CGridCtrl::DrawCellText(QPainter &p, const CRect &rect, const CGridCellData &cell) const
{
    // A box with no width or height draws nothing. The DT_ format flags set both the alignment and
    // how CellTextToDraw fits the text into the box.
    const QRect box = ToQRect(rect);
    if (box.width() <= 0 || box.height() <= 0)
        return;
    p.setFont(cell.font);
    p.drawText(box, AlignmentFromDrawText(cell.format), CellTextToDraw(cell.text, cell.font, box.size(), cell.format));
}

bool CGridCtrl::DrawFixedCell(QPainter &p, int row, int col, CRect rect, bool)
{
    const CGridCellData *cell = GetCell(row, col);
    if (!m_bAllowDraw || !cell)
        return false;
    // When printing the background is left unpainted, so the page shows through.
    if (!m_bPrinting)
        p.fillRect(ToQRect(rect), ToQColor(cell->bkColor == GRID_DEFAULT_COLOR ? m_crFixedBk : cell->bkColor));
    // On paper the grid's own colours (the console's light-on-dark) become black on the white page.
    const QColor text = ToQColor(cell->textColor != GRID_DEFAULT_COLOR ? cell->textColor
                                 : m_bPrinting                        ? RGB(0, 0, 0)
                                                                      : m_crFixedText);
    p.save();

    // The header cells of the focus cell's row and column are drawn sunken, which marks where the
    // focus is.
    if (IsValidCell(m_focus) && (m_focus.row == row || m_focus.col == col)) {
        // Sunken: dark top and left, light bottom and right, over the whole cell.
        const QRect a = CellArea(rect);
        p.setPen(SysColour(QPalette::Shadow));
        p.drawLine(a.left(), a.top(), a.right(), a.top());
        p.drawLine(a.left(), a.top(), a.left(), a.bottom());
        p.setPen(SysColour(QPalette::Midlight));
        p.drawLine(a.left() + 1, a.bottom(), a.right(), a.bottom());
        p.drawLine(a.right(), a.top() + 1, a.right(), a.bottom());
        // After the sunken edges only the top and left pixel are taken off; the text area keeps
        // the light edge's column and row.
        rect = CRect{a.left() + 1, a.top() + 1, a.right(), a.bottom()};
    } else {
        // Raised: light top and left, dark right and bottom edge on the cell's last pixels.
        p.setPen(SysColour(QPalette::Light));
        p.drawLine(rect.left, rect.top, rect.right - 1, rect.top);
        p.drawLine(rect.left, rect.top, rect.left, rect.bottom - 1);
        p.setPen(SysColour(QPalette::Shadow));
        p.drawLine(rect.right, rect.top, rect.right, rect.bottom - 1);
        p.drawLine(rect.left + 1, rect.bottom, rect.right, rect.bottom);
        // The raised edges take one pixel off each side before the text margins.
        rect.DeflateRect(1, 1);
    }
    rect.left += m_nMargin;
    rect.right -= m_nMargin;
    p.setPen(text);
    DrawCellText(p, rect, *cell);
    p.restore();
    return true;
}

bool CGridCtrl::DrawCell(QPainter &p, int row, int col, CRect rect, bool)
{
    const CGridCellData *cell = GetCell(row, col);
    if (!m_bAllowDraw || !cell)
        return false;
    // A cell's own colour always wins. Without one, paper gets white on black and the screen gets
    // the grid's colours.
    const QColor bk = ToQColor(cell->bkColor != GRID_DEFAULT_COLOR ? cell->bkColor
                               : m_bPrinting                      ? RGB(255, 255, 255)
                                                                  : m_crTextBk);
    QColor text = ToQColor(cell->textColor != GRID_DEFAULT_COLOR ? cell->textColor
                           : m_bPrinting                        ? RGB(0, 0, 0)
                                                                : m_crText);
    p.save();
    const QRect whole = CellArea(rect);
    // The focus and drop frames take the text colour: dark on a light palette, light on a dark one.
    const QColor frame = SysColour(QPalette::Text);
    // The focus cell keeps its own background with a frame, even when it is also selected. When
    // printing, focus, selection and drop marks are all left out.
    if ((cell->state & GRID_STATE_FOCUSED) && !m_bPrinting) {
        p.fillRect(whole, bk);
        p.setPen(frame);
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(rect.left, rect.top, rect.Width() - 1, rect.Height() - 1));
        rect.DeflateRect(1, 1);
    } else if ((cell->state & GRID_STATE_SELECTED) && !m_bPrinting) {
        p.fillRect(whole, SysColour(QPalette::Highlight));
        text = SysColour(QPalette::HighlightedText);
    } else {
        p.fillRect(whole, bk);
    }
    // The drop frame is drawn after the fill, so it shows over a focused or selected cell alike.
    if ((cell->state & GRID_STATE_DROPTARGET) && !m_bPrinting) {
        p.setPen(frame);
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(rect.left, rect.top, rect.Width() - 1, rect.Height() - 1));
    }
    rect.left += m_nMargin;
    rect.right -= m_nMargin;
    p.setPen(text);
    DrawCellText(p, rect, *cell);
    p.restore();
    return true;
}

bool CGridCtrl::RedrawCell(int row, int col)
{
    CRect rc;
    // Only a visible cell is queued for repaint, including its last pixel row and column; false
    // when drawing is off, the cell is hidden, or it has no rectangle.
    if (!m_bAllowDraw || !IsCellVisible(row, col) || !GetCellRect(row, col, &rc))
        return false;
    viewport()->update(CellArea(rc));
    return true;
}

bool CGridCtrl::RedrawRow(int row)
{
    bool all = true;
    // RedrawCell comes first in the expression, so every cell is queued even after one fails. The
    // result is true only if all were, so a row partly scrolled out returns false.
    for (int c = 0; c < m_nCols; ++c)
        all = RedrawCell(row, c) && all;
    return all;
}

bool CGridCtrl::RedrawColumn(int col)
{
    bool all = true;
    for (int r = 0; r < m_nRows; ++r)
        all = RedrawCell(r, col) && all;
    return all;
}

bool CGridCtrl::InvalidateCell(CGridCellPos cell)
{
    CRect rc;
    if (!m_bAllowDraw || !IsCellVisible(cell) || !GetCellRect(cell, &rc))
        return false;
    viewport()->update(CellArea(rc));
    return true;
}

bool CGridCtrl::InvalidateRange(const CGridCellRange &range)
{
    if (!m_bAllowDraw)
        return false;
    CRect rc;
    // The range is cut to the visible cells first; a range that is wholly hidden returns false.
    if (!GetRangeRect(range.Intersect(GetVisibleCellRange()), &rc))
        return false;
    viewport()->update(CellArea(rc));
    return true;
}

void CGridCtrl::InvalidateAll() { viewport()->update(); }

void CGridCtrl::LayoutChanged()
{
    if (!m_bAllowDraw)
        return;
    UpdateScrollBars();
    viewport()->update();
}

void CGridCtrl::AllowDrawing(bool allow, bool resetScrollBars)
{
    // m_bAllowDraw is set before UpdateScrollBars runs, because UpdateScrollBars does nothing
    // while drawing is off.
    if (allow && !m_bAllowDraw)
        viewport()->update();
    m_bAllowDraw = allow;
    if (resetScrollBars)
        UpdateScrollBars();
}

// ---- geometry ------------------------------------------------------------------------------------------

GridView CGridCtrl::View() const
{
    // The bar values are pixel offsets of the scrolled part, since OnScroll steps them by row
    // heights and column widths; with the viewport size they give every geometry question its
    // view.
    return {horizontalScrollBar()->value(), verticalScrollBar()->value(), viewport()->width(), viewport()->height()};
}

CGridCellPos CGridCtrl::GetTopLeftScrollCell() const { return GridGeometry::TopLeftScrollCell(*this, View()); }
CGridCellRange CGridCtrl::GetVisibleCellRange(CRect *rect) const
{
    return GridGeometry::VisibleCellRange(*this, View(), rect);
}
CGridCellRange CGridCtrl::GetWhollyVisibleCellRange() const
{
    return GridGeometry::WhollyVisibleCellRange(*this, View());
}
CGridCellPos CGridCtrl::CellFromPoint(CPoint pt, bool allowFixed) const
{
    return GridGeometry::CellFromPoint(*this, View(), pt, allowFixed);
}
bool CGridCtrl::GetCellOrigin(int row, int col, CPoint *origin) const
{
    return GridGeometry::CellOrigin(*this, View(), row, col, origin);
}
bool CGridCtrl::GetCellRect(int row, int col, CRect *rect) const
{
    return GridGeometry::CellRect(*this, View(), row, col, rect);
}
// The text rectangle is the whole cell rectangle; the margins are taken off when the text is
// drawn.
bool CGridCtrl::GetCellTextRect(int row, int col, CRect *rect) const { return GetCellRect(row, col, rect); }
bool CGridCtrl::GetRangeRect(const CGridCellRange &range, CRect *rect) const
{
    return GridGeometry::RangeRect(*this, View(), range, rect);
}
bool CGridCtrl::IsCellVisible(int row, int col) const
{
    return GridGeometry::IsCellVisible(*this, View(), row, col);
}

// ---- scrolling ------------------------------------------------------------------------------------------

void CGridCtrl::UpdateScrollBars()
{
    if (!m_bAllowDraw)
        return;
    const GridView v = View();
    const int fixedW = GetFixedColumnWidth(), fixedH = GetFixedRowHeight();
    // Nothing changes while drawing is off, while the viewport is no larger than the fixed area,
    // or while no cell is wholly visible.
    if (v.clientWidth - fixedW <= 0 || v.clientHeight - fixedH <= 0)
        return;
    if (!IsValidRange(GetWhollyVisibleCellRange()))
        return;
    const int hPage = v.clientWidth - fixedW, vPage = v.clientHeight - fixedH;
    m_nVScrollMax = GridGeometry::VScrollMax(*this, v);
    m_nHScrollMax = GridGeometry::HScrollMax(*this, v);
    // A bar's positions run from 0 to maximum - page + 1, as the system's bars do.
    QScrollBar *vb = verticalScrollBar();
    QScrollBar *hb = horizontalScrollBar();
    vb->setPageStep(vPage);
    hb->setPageStep(hPage);
    // Example: a vertical maximum of 1000 px with a 300 px page gives positions 0 to 701.
    vb->setRange(0, m_nVScrollMax > 0 ? std::max(0, m_nVScrollMax - vPage + 1) : 0);
    hb->setRange(0, m_nHScrollMax > 0 ? std::max(0, m_nHScrollMax - hPage + 1) : 0);
}

int CGridCtrl::GetScrollPosition(int bar, bool track) const
{
    const QScrollBar *sb = bar == SB_VERT ? verticalScrollBar() : horizontalScrollBar();
    // With track set, the answer is where the thumb is being dragged rather than the value the bar
    // holds.
    return track ? sb->sliderPosition() : sb->value();
}

void CGridCtrl::SetScrollPosition(int bar, int pos, bool redraw)
{
    QScrollBar *sb = bar == SB_VERT ? verticalScrollBar() : horizontalScrollBar();
    const bool was = m_bScrolling;
    // A quiet move sets m_bScrolling, so scrollContentsBy skips its full repaint. The previous
    // flag is put back, so a nested call leaves the outer setting as it found it.
    m_bScrolling = !redraw;
    sb->setValue(pos);
    m_bScrolling = was;
}

// The offsets are ignored: a move made from outside OnScroll repaints the whole viewport, and
// OnScroll does its own scrolling and repainting.
void CGridCtrl::scrollContentsBy(int, int)
{
    if (!m_bScrolling)
        viewport()->update();
}

void CGridCtrl::TakeFocusForScroll()
{
    // Scrolling ends an edit in progress: the grid takes the focus from its editor or elsewhere.
    if (!hasFocus() && isVisible())
        setFocus(Qt::OtherFocusReason);
}

void CGridCtrl::OnBarAction(int bar, int action)
{
    int code;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
    case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
    case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
    case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
    case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
    case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
    default: return;  // thumb drags move the bar's value themselves
    }
    // The grid steps by whole rows and columns, not by the bar's own steps.
    QScrollBar *sb = bar == SB_VERT ? verticalScrollBar() : horizontalScrollBar();
    // Putting the slider back at the current value cancels the step the bar was about to apply, so
    // only OnScroll's step takes effect.
    sb->setSliderPosition(sb->value());
    OnScroll(bar, code);
}

void CGridCtrl::OnHScroll(int code) { OnScroll(SB_HORZ, code); }
void CGridCtrl::OnVScroll(int code) { OnScroll(SB_VERT, code); }

// Line steps move by the size of one row or column: forward by the first scrolled one, back by the
// one before it. Example: the first scrolled row is 20 px high and the position is 0, so a line
// down sets 20. Page steps move by the scrolled area's size, and QScrollBar::setValue holds every
// target inside the bar's range.
void CGridCtrl::OnScroll(int bar, int code)
{
    TakeFocusForScroll();
    if (m_pTitleTip)
        m_pTitleTip->Hide();
    const bool vert = bar == SB_VERT;
    const int pos = GetScrollPosition(bar);
    const CGridCellPos tl = GetTopLeftScrollCell();
    const int maximum = vert ? m_nVScrollMax : m_nHScrollMax;
    const int fixed = vert ? GetFixedRowHeight() : GetFixedColumnWidth();
    const int client = vert ? viewport()->height() : viewport()->width();
    const int first = vert ? tl.row : tl.col;
    const int firstScrolled = vert ? m_nFixedRows : m_nFixedCols;
    const auto sizeOf = [&](int i) { return vert ? GetRowHeight(i) : GetColumnWidth(i); };
    const QRect scrolled = vert ? QRect(0, fixed, viewport()->width(), client - fixed)
                                : QRect(fixed, 0, client - fixed, viewport()->height());

    // Moves the scrolled part by the cells that left or entered it, repainting only the strip uncovered.
    const auto shiftContents = [&](int oldFirst) {
        // The pixel shift is the total size of the rows or columns that left or entered the view,
        // negative when moving forward. viewport()->scroll moves the pixels already drawn, so Qt
        // repaints only the strip that is uncovered.
        const CGridCellPos now = GetTopLeftScrollCell();
        const int newFirst = vert ? now.row : now.col;
        int shift = 0;
        for (int i = std::min(oldFirst, newFirst); i < std::max(oldFirst, newFirst); ++i)
            shift += sizeOf(i);
        if (newFirst > oldFirst)
            shift = -shift;
        if (shift == 0)
            return;
        if (vert)
            viewport()->scroll(0, shift, scrolled);
        else
            viewport()->scroll(shift, 0, scrolled);
    };
    const auto setQuietly = [&](int p) { SetScrollPosition(bar, p, false); };

    switch (code) {
    case SB_LINEDOWN:
        if (pos < maximum) {
            setQuietly(pos + sizeOf(first));
            if (GetScrollPosition(bar) != pos)
                shiftContents(first);
        }
        break;
    case SB_LINEUP:
        // There is no line up before the first scrolled row or column, whatever the position.
        if (pos >= 1 && first > firstScrolled) {
            setQuietly(std::max(pos - sizeOf(first - 1), 0));
            if (GetScrollPosition(bar) != pos)
                shiftContents(first);
        }
        break;
    case SB_PAGEDOWN:
        if (pos < maximum) {
            setQuietly(std::min(maximum, pos + client - fixed));
            viewport()->update(scrolled);
        }
        break;
    case SB_PAGEUP:
        if (pos >= 1) {
            setQuietly(std::max(0, pos - (client - fixed)));
            viewport()->update(scrolled);
        }
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        // The thumb position is taken over as it is, and the scrolled area is repainted only when
        // the top-left cell changes.
        setQuietly(GetScrollPosition(bar, true));
        if (GetTopLeftScrollCell() != tl)
            viewport()->update(scrolled);
        break;
    case SB_TOP:
        if (pos >= 1) {
            setQuietly(0);
            viewport()->update();
        }
        break;
    case SB_BOTTOM:
        if (pos < maximum) {
            setQuietly(maximum);
            viewport()->update();
        }
        break;
    default: break;
    }
}

// Takes as many line steps as the cell lies rows or columns outside the visible range. Example:
// visible columns up to 5 and target column 8 give at most 3 steps right; a negative count takes
// none. A cell still cut off at the right or bottom gets one more step.
void CGridCtrl::EnsureVisible(int row, int col)
{
    if (!IsValidCell(row, col))
        return;
    const CGridCellRange v = GetVisibleCellRange();
    // Each step scrolls one whole row or column; a step that moves nothing ends its run.
    const auto repeat = [&](int bar, int code, int times) {
        for (int i = 0; i < times; ++i) {
            const int before = GetScrollPosition(bar);
            OnScroll(bar, code);
            if (GetScrollPosition(bar) == before)
                break;
        }
    };
    repeat(SB_HORZ, SB_LINERIGHT, col - v.maxCol);
    repeat(SB_HORZ, SB_LINELEFT, v.minCol - col);
    repeat(SB_VERT, SB_LINEDOWN, row - v.maxRow);
    repeat(SB_VERT, SB_LINEUP, v.minRow - row);
    CRect rc;
    if (GetCellRect(row, col, &rc)) {
        if (rc.right > viewport()->width())
            OnScroll(SB_HORZ, SB_LINERIGHT);
        if (rc.bottom > viewport()->height())
            OnScroll(SB_VERT, SB_LINEDOWN);
    }
}

// A positive delta, the wheel turned away from the user, scrolls up. The delta is held to 100
// notches either way, lines per notch are capped at 100, and at most 1000 steps are posted.
void CGridCtrl::wheelEvent(QWheelEvent *e)
{
    e->accept();
    // Deltas add up, so fine wheels and touchpads scroll as far as whole notches do.
    const int delta = std::clamp(e->angleDelta().y(), -120 * 100, 120 * 100);
    int n;
    int code;
    if (m_nWheelLines < 0) {
        n = m_wheel.Add(delta);
        code = n > 0 ? SB_PAGEUP : SB_PAGEDOWN;
    } else {
        n = m_wheel.Add(delta * std::min(m_nWheelLines, 100));
        code = n >= 1 ? SB_LINEUP : SB_LINEDOWN;
    }
    // Posted, so the scrolling happens after the wheel event is done.
    for (int i = 0, count = std::min(std::abs(n), 1000); i < count; ++i)
        QMetaObject::invokeMethod(this, [this, code] { OnVScroll(code); }, Qt::QueuedConnection);
}

void CGridCtrl::resizeEvent(QResizeEvent *e)
{
    if (g_bInGridSize)
        return;
    // The flag is shared by every grid, so a resize that arrives while one grid is resizing is
    // dropped entirely.
    g_bInGridSize = true;
    QAbstractScrollArea::resizeEvent(e);
    // A resize ends an edit in progress.
    if (QWidget *f = QApplication::focusWidget(); f && f != this && isAncestorOf(f))
        setFocus(Qt::OtherFocusReason);
    UpdateScrollBars();
    g_bInGridSize = false;
}

// ---- sizes --------------------------------------------------------------------------------------------

CSize CGridCtrl::GetCellExtent(int row, int col) const
{
    const CGridCellData *cell = GetCell(row, col);
    if (!cell)
        return {0, 0};
    QFont f = cell->font;
    if (IsCellFixed(row, col))
        f.setWeight(FontWeightFromWin(600));
    const QSize s = QFontMetrics(f).size(Qt::TextSingleLine, GetItemText(row, col));
    return {s.width() + 4 * m_nMargin, s.height() + 2 * m_nMargin};
}

// The widest cell over every row, fixed rows included, sets the width; an index out of range
// returns false and changes nothing.
bool CGridCtrl::AutoSizeColumn(int col)
{
    if (col < 0 || col >= m_nCols)
        return false;
    int width = 0;
    for (int r = 0; r < m_nRows; ++r)
        width = std::max(width, GetCellExtent(r, col).cx);
    SetColumnWidth(col, width);
    UpdateScrollBars();
    return true;
}

bool CGridCtrl::AutoSizeRow(int row)
{
    if (row < 0 || row >= m_nRows)
        return false;
    int height = 0;
    for (int c = 0; c < m_nCols; ++c)
        height = std::max(height, GetCellExtent(row, c).cy);
    SetRowHeight(row, height);
    UpdateScrollBars();
    return true;
}

void CGridCtrl::AutoSizeColumns()
{
    for (int c = 0; c < m_nCols; ++c)
        AutoSizeColumn(c);
}

void CGridCtrl::AutoSizeRows()
{
    for (int r = 0; r < m_nRows; ++r)
        AutoSizeRow(r);
}

// Every size is set to 0 first, so each column ends exactly as wide as its widest cell and each
// row as high as its highest, even narrower than before.
void CGridCtrl::AutoSize()
{
    std::fill(m_colWidths.begin(), m_colWidths.end(), 0);
    std::fill(m_rowHeights.begin(), m_rowHeights.end(), 0);
    for (int r = 0; r < m_nRows; ++r)
        for (int c = 0; c < m_nCols; ++c) {
            const CSize s = GetCellExtent(r, c);
            m_colWidths[static_cast<std::size_t>(c)] = std::max(m_colWidths[static_cast<std::size_t>(c)], s.cx);
            m_rowHeights[static_cast<std::size_t>(r)] = std::max(m_rowHeights[static_cast<std::size_t>(r)], s.cy);
        }
    if (m_bAllowDraw) {
        UpdateScrollBars();
        viewport()->update();
    }
}

namespace {
// Spreads the difference over the sizes so that they add up to the target (none below 0).
void Stretch(std::vector<int> &sizes, int target)
{
    const int n = static_cast<int>(sizes.size());
    if (n == 0)
        return;
    long long total = 0;
    for (int s : sizes)
        total += s;
    const long long d = target - total;
    const long long each = d / n;
    const int extra = static_cast<int>((d <= 0 ? -d : d) % n);
    for (int i = 0; i < n; ++i) {
        long long s = sizes[static_cast<std::size_t>(i)] + each;
        if (i < extra)
            s += d <= 0 ? -1 : 1;
        sizes[static_cast<std::size_t>(i)] = static_cast<int>(std::clamp<long long>(s, 0, 0x3FFFFFFF));
    }
}
}  // namespace

void CGridCtrl::StretchColumns()
{
    if (m_nCols == 0)
        return;
    Stretch(m_colWidths, viewport()->width());
    if (m_bAllowDraw)
        viewport()->update();
}

void CGridCtrl::StretchRows()
{
    if (m_nRows == 0)
        return;
    Stretch(m_rowHeights, viewport()->height());
    if (m_bAllowDraw)
        viewport()->update();
}

void CGridCtrl::StretchToFit()
{
    // The columns are stretched a second time, after the rows, to the viewport's width at that
    // moment.
    StretchColumns();
    StretchRows();
    StretchColumns();
}

// ---- notifications -----------------------------------------------------------------------------------

LRESULT CGridCtrl::NotifyOwner(int row, int col, int code)
{
    // Answers 0 with no parent or while the grid is being destroyed. Otherwise it sends the
    // message at once and returns the owner's answer; the notification lives on the stack and is
    // valid only during the call.
    QWidget *owner = parentWidget();
    if (!owner || m_bDestroying)
        return 0;
    GRID_CELL_NOTIFY nm;
    nm.hdr = {this, GetCtrlId(this), code};
    nm.row = row;
    nm.col = col;
    return SendMessageTo(owner, WM_NOTIFY, WPARAM(nm.hdr.idFrom), reinterpret_cast<LPARAM>(&nm));
}

// ---- mouse -----------------------------------------------------------------------------------------------

void CGridCtrl::mousePressEvent(QMouseEvent *e)
{
    const QPoint p = e->position().toPoint();
    const unsigned flags = MouseKeyFlags(e->buttons(), e->modifiers());
    // Only the left and right buttons do anything; MouseKeyFlags turns the buttons and modifiers
    // into MK_ flags.
    if (e->button() == Qt::LeftButton)
        OnLButtonDown(flags, {p.x(), p.y()});
    else if (e->button() == Qt::RightButton)
        OnRButtonDown(flags, {p.x(), p.y()}, e->globalPosition().toPoint());
    e->accept();
}

void CGridCtrl::mouseReleaseEvent(QMouseEvent *e)
{
    const QPoint p = e->position().toPoint();
    if (e->button() == Qt::LeftButton)
        OnLButtonUp({p.x(), p.y()});
    e->accept();
}

void CGridCtrl::mouseDoubleClickEvent(QMouseEvent *e)
{
    const QPoint p = e->position().toPoint();
    if (e->button() == Qt::LeftButton)
        OnLButtonDblClk({p.x(), p.y()});
    e->accept();
}

void CGridCtrl::mouseMoveEvent(QMouseEvent *e)
{
    // Moving the mouse selects, resizes and drags nothing.
    e->accept();
}

void CGridCtrl::SetMouseCursor()
{
    // While dragging, the cursor is left as the drag has set it.
    switch (m_nMouseMode) {
    case GRID_MOUSE_OVER_ROW_DIVIDER:
    case GRID_MOUSE_SIZING_ROW: viewport()->setCursor(Qt::SizeVerCursor); break;
    case GRID_MOUSE_OVER_COLUMN_DIVIDER:
    case GRID_MOUSE_SIZING_COLUMN: viewport()->setCursor(Qt::SizeHorCursor); break;
    case GRID_MOUSE_DRAGGING: break;
    default: viewport()->unsetCursor(); break;
    }
}

void CGridCtrl::OnLButtonDown(unsigned flags, CPoint pt)
{
    const bool hadFocus = hasFocus();
    m_nMouseMode = GRID_MOUSE_SELECT_ROWS;
    m_ptLeftDown = pt;
    m_leftClickDownCell = CellFromPoint(pt, true);
    // A press on row 0 does nothing more; OnLButtonUp still finishes it.
    if (m_leftClickDownCell.row == 0)
        return;
    if (m_leftClickDownCell.col == 0)
        m_leftClickDownCell.col = 1;  // the number column acts on the name beside it
    if (!IsValidCell(m_leftClickDownCell))
        return;
    const CGridCellPos cell = m_leftClickDownCell;

    // With Shift held the selection runs from the current focus cell; otherwise it starts at the
    // clicked cell.
    m_selectionStart = (flags & MK_SHIFT) ? m_focus : cell;
    setFocus(Qt::MouseFocusReason);
    SetFocusCell(-1, -1);
    SetFocusCell(cell);
    SetItemState(cell.row, cell.col, GRID_STATE_SELECTED);
    viewport()->update();

    // With drag and drop on, a press on a selected cell of a grid that already had the focus waits
    // for the release, which clears the selection (see OnLButtonUp).
    if (m_bEnableDragAndDrop && hadFocus && (GetItemState(cell.row, cell.col) & GRID_STATE_SELECTED)) {
        m_nMouseMode = GRID_MOUSE_PREPARE_DRAG;
        return;
    }
    m_bCaptured = true;

    if (m_nMouseMode == GRID_MOUSE_NONE) {
        if (m_bAllowColumnResize && IsOverColumnDivider(pt))
            m_nMouseMode = GRID_MOUSE_OVER_COLUMN_DIVIDER;
        else if (m_bAllowRowResize && IsOverRowDivider(pt))
            m_nMouseMode = GRID_MOUSE_OVER_ROW_DIVIDER;
        SetMouseCursor();
    }

    if (m_nMouseMode == GRID_MOUSE_OVER_COLUMN_DIVIDER) {
        m_nMouseMode = GRID_MOUSE_SIZING_COLUMN;
        CPoint origin;
        if (!GetCellOrigin(0, cell.col, &origin))
            return;
        if (pt.x - origin.x <= m_nResizeCaptureRange)
            --m_leftClickDownCell.col;  // the divider belongs to the column on the left
        m_ptLastMouse = pt;
        SetMouseCursor();
    } else if (m_nMouseMode == GRID_MOUSE_OVER_ROW_DIVIDER) {
        m_nMouseMode = GRID_MOUSE_SIZING_ROW;
        CPoint origin;
        if (!GetCellOrigin(cell.row, 0, &origin))
            return;
        if (pt.y - origin.y <= m_nResizeCaptureRange)
            --m_leftClickDownCell.row;
        m_ptLastMouse = pt;
        SetMouseCursor();
    } else {
        // With Ctrl held the selection so far is kept in m_prevSelected; otherwise it is emptied.
        m_prevSelected.clear();
        if (flags & MK_CONTROL)
            m_prevSelected = m_selected;
        // A press on a fixed row goes to the header handling; a press on a fixed column selects
        // nothing more.
        if (cell.row < m_nFixedRows) {
            OnHeaderRowClick(cell);
            return;
        }
        if (cell.col < m_nFixedCols)
            return;
        // In list mode whole rows are selected, otherwise single cells.
        m_nMouseMode = m_bListMode ? GRID_MOUSE_SELECT_ROWS : GRID_MOUSE_SELECT_CELLS;
        ExtendSelection(cell);
    }
}

void CGridCtrl::OnLButtonUp(CPoint pt)
{
    if (m_bCaptured) {
        m_bCaptured = false;
        // The auto-scroll timer runs only while the button is held, so it stops with the release.
        if (m_nAutoScrollTimer) {
            killTimer(m_nAutoScrollTimer);
            m_nAutoScrollTimer = 0;
        }
    }
    switch (m_nMouseMode) {
    // PREPARE_EDIT is set by a double-click, so the editor opens at the release that follows it.
    case GRID_MOUSE_PREPARE_EDIT: BeginCellEdit(m_focus.row, m_focus.col, VK_LBUTTON); break;
    case GRID_MOUSE_PREPARE_DRAG: ClearSelection(); break;
    case GRID_MOUSE_SIZING_COLUMN:
    case GRID_MOUSE_SIZING_ROW:
        if (!(pt == m_ptLeftDown)) {
            CPoint origin;
            if (GetCellOrigin(m_leftClickDownCell, &origin)) {
                // The new size is the distance from the cell's origin to the release point.
                if (m_nMouseMode == GRID_MOUSE_SIZING_COLUMN)
                    SetColumnWidth(m_leftClickDownCell.col, pt.x - origin.x);
                else
                    SetRowHeight(m_leftClickDownCell.row, pt.y - origin.y);
                UpdateScrollBars();
                viewport()->update();
            }
        }
        break;
    default: break;
    }
    m_nMouseMode = GRID_MOUSE_NONE;
    SetMouseCursor();
    // Every release over a valid pressed cell posts WM_COMMAND to the owner, carrying the grid's
    // id with code 0 and the grid's handle; being posted, it arrives after this handler returns.
    if (IsValidCell(m_leftClickDownCell))
        if (QWidget *owner = parentWidget())
            PostMessageTo(owner, WM_COMMAND, MAKEWPARAM(unsigned(GetCtrlId(this)), 0), CtrlHandle(this));
}

void CGridCtrl::OnLButtonDblClk(CPoint pt)
{
    const CGridCellPos cell = CellFromPoint(pt, true);
    // Works only when no mouse action is in progress, which the release before a double-click
    // ensures by setting GRID_MOUSE_NONE.
    if (!IsValidCell(cell) || m_nMouseMode != GRID_MOUSE_NONE)
        return;
    // An editable grid needs the press on a scrolled cell. It moves the focus into the scrolled
    // cells and waits for the release to open the editor.
    if (m_bEditable) {
        const CGridCellPos down = m_leftClickDownCell;
        if (!IsValidCell(down) || down.row < m_nFixedRows || down.col < m_nFixedCols)
            return;
        setFocus(Qt::MouseFocusReason);
        m_bCaptured = true;
        SetFocusCell(std::max(cell.row, m_nFixedRows), std::max(cell.col, m_nFixedCols));
        m_nMouseMode = GRID_MOUSE_PREPARE_EDIT;
        return;
    }
    // A read-only grid opens the editor at once for a scrolled row with a column no greater than
    // m_nFixedCols, puts the focus back on the pressed cell and sends NM_DBLCLK.
    if (cell.row >= m_nFixedRows && cell.col <= m_nFixedCols) {
        BeginCellEdit(cell.row, cell.col, VK_LBUTTON);
        m_focus = m_leftClickDownCell;
        NotifyOwner(cell.row, cell.col, NM_DBLCLK);
    }
}

void CGridCtrl::OnRButtonDown(unsigned flags, CPoint pt, const QPoint &globalPos)
{
    m_nMouseMode = GRID_MOUSE_SELECT_ROWS;
    m_ptLeftDown = pt;
    m_leftClickDownCell = CellFromPoint(pt, true);
    const CGridCellPos cell = m_leftClickDownCell;
    // Row 0 and points outside the cells get no menu.
    if (cell.row == 0 || !IsValidCell(cell)) {
        m_nMouseMode = GRID_MOUSE_NONE;
        return;
    }
    m_selectionStart = (flags & MK_SHIFT) ? m_focus : cell;
    setFocus(Qt::MouseFocusReason);
    // Right-clicking the focus cell keeps the selection; any other cell is selected first.
    if (!(cell == m_focus)) {
        SetFocusCell(-1, -1);
        ExtendSelection(cell);
    }
    // The clicked cell is kept in m_rightClicked after the menu closes.
    m_rightClicked = cell;
    const QList<QAction *> actions = m_pMenu->actions();
    for (QAction *a : actions)
        if (a->data().toInt() == ID_GRID_PRESET_DELETE)
            a->setText(MenuDeleteText(g_bChinese.load() != 0));
    // The menu runs until it closes. The chosen command is posted to the owner with its id as
    // wParam; closing the menu without a choice gives 0, and nothing is posted.
    const int cmd = TrackContextMenu(globalPos);
    m_nMouseMode = GRID_MOUSE_NONE;
    if (cmd != 0)
        if (QWidget *owner = parentWidget())
            PostMessageTo(owner, WM_COMMAND, WPARAM(unsigned(cmd)), 0);
}

int CGridCtrl::TrackContextMenu(const QPoint &globalPos)
{
    // The global position is turned into grid coordinates for ExecMenuAt; the action's data is the
    // command id.
    const QAction *chosen = ExecMenuAt(m_pMenu, this, mapFromGlobal(globalPos));
    return chosen ? chosen->data().toInt() : 0;
}

bool CGridCtrl::IsOverRowDivider(CPoint pt) const
{
    // Only the fixed columns offer row dividers.
    if (pt.x >= GetFixedColumnWidth())
        return false;
    const CGridCellPos cell = CellFromPoint(pt, true);
    CPoint origin;
    if (!GetCellOrigin(cell, &origin))
        return false;
    // True within m_nResizeCaptureRange of a row's top edge (except row 0's) or of its bottom
    // edge. Example: a range of 3 and a row at y 40 that is 20 high give 40 to 43 and 57 to 60.
    return (pt.y - origin.y <= m_nResizeCaptureRange && cell.row != 0) ||
           origin.y + GetRowHeight(cell.row) - pt.y <= m_nResizeCaptureRange;
}

bool CGridCtrl::IsOverColumnDivider(CPoint pt) const
{
    // Only the fixed rows offer column dividers, tested the same way against the left and right
    // edges.
    if (pt.y >= GetFixedRowHeight())
        return false;
    const CGridCellPos cell = CellFromPoint(pt, true);
    CPoint origin;
    if (!GetCellOrigin(cell, &origin))
        return false;
    return (pt.x - origin.x <= m_nResizeCaptureRange && cell.col != 0) ||
           origin.x + GetColumnWidth(cell.col) - pt.x <= m_nResizeCaptureRange;
}

void CGridCtrl::timerEvent(QTimerEvent *e)
{
    if (e->timerId() == m_nAutoScrollTimer && m_nAutoScrollTimer != 0)
        OnAutoScroll();
    else
        QAbstractScrollArea::timerEvent(e);
}

// A pointer beyond the bottom or above the scrolled area moves the focus one row and extends the
// selection to the cell at the nearest edge; left and right work the same way, and both can happen
// in one tick.
void CGridCtrl::OnAutoScroll()
{
    const QPoint p = viewport()->mapFromGlobal(QCursor::pos());
    const int right = viewport()->width(), bottom = viewport()->height();
    const int fixedH = GetFixedRowHeight(), fixedW = GetFixedColumnWidth();
    const int x = std::clamp(p.x(), 0, std::max(0, right - 1));
    const int y = std::clamp(p.y(), 0, std::max(0, bottom - 1));
    if (p.y() > bottom) {
        OnKeyDown(VK_DOWN, false, false);
        ExtendSelection(CellFromPoint({x, bottom}));
    } else if (p.y() < fixedH) {
        OnKeyDown(VK_UP, false, false);
        ExtendSelection(CellFromPoint({x, fixedH + 1}));
    }
    if (p.x() > right) {
        OnKeyDown(VK_RIGHT, false, false);
        ExtendSelection(CellFromPoint({right, y}));
    } else if (p.x() < fixedW) {
        OnKeyDown(VK_LEFT, false, false);
        ExtendSelection(CellFromPoint({fixedW + 1, y}));
    }
}

// ---- header clicks ----------------------------------------------------------------------------------------

void CGridCtrl::OnHeaderRowClick(CGridCellPos cell)
{
    if (!IsValidCell(cell))
        return;
    // In list mode a header click only sorts, and only when sorting on click is on: the same
    // column flips the direction, and a new column starts ascending. The wait cursor shows for the
    // length of the sort.
    if (m_bListMode) {
        if (m_bSortOnClick) {
            if (cell.col == m_nSortColumn) {
                m_bAscending = !m_bAscending;
            } else {
                m_bAscending = true;
                m_nSortColumn = cell.col;
            }
            QApplication::setOverrideCursor(Qt::WaitCursor);
            SortByText(m_nSortColumn, m_bAscending);
            QApplication::restoreOverrideCursor();
            viewport()->update();
        }
        return;
    }
    // Otherwise the click selects the whole column, or everything when the click is on the
    // top-left corner.
    m_nMouseMode = cell.col < m_nFixedCols ? GRID_MOUSE_SELECT_ALL : GRID_MOUSE_SELECT_COLUMNS;
    ExtendSelection(cell);
}

void CGridCtrl::OnHeaderColumnClick(CGridCellPos cell)
{
    if (!IsValidCell(cell))
        return;
    // A click in a fixed column selects the whole row, or everything in the top-left corner.
    m_nMouseMode = cell.row < m_nFixedRows ? GRID_MOUSE_SELECT_ALL : GRID_MOUSE_SELECT_ROWS;
    ExtendSelection(cell);
}

// ---- keyboard ------------------------------------------------------------------------------------------------

bool CGridCtrl::focusNextPrevChild(bool next)
{
    // The grid takes Tab itself while it handles it.
    if (m_bHandleTabKey)
        return false;
    // Returning false above keeps Tab in the grid, so keyPressEvent receives it.
    return QAbstractScrollArea::focusNextPrevChild(next);
}

void CGridCtrl::keyPressEvent(QKeyEvent *e)
{
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    bool shift = e->modifiers() & Qt::ShiftModifier;
    // Qt reports Shift+Tab as Backtab, so Shift is set again by hand.
    if (e->key() == Qt::Key_Backtab)
        shift = true;
    const int vk = VirtualKeyFromQt(e->key());
    if (vk)
        OnKeyDown(vk, ctrl, shift);
    // The character the key types, as the system would deliver it after the key itself.
    const QString t = e->text();
    // The typed character may start an edit after the key has moved the focus. Example: 'a' gives
    // VK 'A', which OnKeyDown ignores, and then OnChar opens the editor with 'a'. Delete and the
    // 0x7F character never start an edit.
    if (!t.isEmpty() && !ctrl && e->key() != Qt::Key_Delete && t.at(0).unicode() != 0x7F)
        OnChar(t.at(0).unicode(), ctrl);
    e->accept();
}

void CGridCtrl::OnKeyDown(int vk, bool ctrl, bool shift)
{
    // Keys do nothing until a focus cell exists.
    if (!IsValidCell(m_focus))
        return;
    CGridCellPos next = m_focus;
    bool wrapped = false;
    const int lastRow = m_nRows - 1, lastCol = m_nCols - 1;

    // Ctrl+A, C, V and X run the edit commands; those letters then fall to the default case below
    // and return.
    if (ctrl) {
        switch (vk) {
        case 'A': OnEditSelectAll(); break;
        case 'C': OnEditCopy(); break;
        case 'V': OnEditPaste(); break;
        case 'X': OnEditCut(); break;
        default: break;
        }
    }

    switch (vk) {
    case VK_DELETE: {
        const CGridCellPos cell = m_focus;
        if (GetItemState(cell.row, cell.col) & GRID_STATE_READONLY)
            break;
        const QString oldText = GetItemText(cell.row, cell.col);
        const QString oldAlt = GetItemAltText(cell.row, cell.col);
        const unsigned oldModifiedBit = GetItemState(cell.row, cell.col) & GRID_STATE_MODIFIED;
        const bool oldModified = m_bModified;
        SetItemText(cell.row, cell.col, QString());
        SetModified(true, cell.row, cell.col);
        // An owner that refuses the deletion (a non-zero answer) gets the cell back as it was.
        if (NotifyOwner(cell.row, cell.col, LVN_DELETEITEM) != 0 && GetCell(cell.row, cell.col)) {
            SetItemText(cell.row, cell.col, oldText);
            SetItemAltText(cell.row, cell.col, oldAlt);
            SetItemState(cell.row, cell.col,
                         (GetItemState(cell.row, cell.col) & ~GRID_STATE_MODIFIED) | oldModifiedBit);
            m_bModified = oldModified;
        }
        RedrawCell(cell.row, cell.col);
        break;
    }
    case VK_TAB:
        if (shift) {
            // Shift+Tab stops at the first scrolled cell of the first scrolled row instead of
            // wrapping.
            if (next.col > m_nFixedCols) {
                --next.col;
            } else if (next.col == m_nFixedCols && next.row > m_nFixedRows) {
                --next.row;
                next.col = lastCol;
                wrapped = true;
            }
        } else {
            if (next.col < lastCol) {
                ++next.col;
            } else {
                // Tab past the last column goes to the first scrolled column of the next row, and
                // after the last row to row 1.
                next.row = next.row < lastRow ? next.row + 1 : 1;
                next.col = m_nFixedCols;
                wrapped = true;
            }
        }
        break;
    case VK_DOWN: next.row = next.row < lastRow ? next.row + 1 : 1; break;
    // Up from the first scrolled row wraps to the last row; Down from the last row goes to row 1.
    case VK_UP: next.row = next.row > m_nFixedRows ? next.row - 1 : lastRow; break;
    case VK_RIGHT:
        if (next.col < lastCol)
            ++next.col;
        break;
    case VK_LEFT:
        if (next.col > m_nFixedCols)
            --next.col;
        break;
    case VK_NEXT: {
        const CGridCellPos before = GetTopLeftScrollCell();
        OnVScroll(SB_PAGEDOWN);
        const int d = GetTopLeftScrollCell().row - before.row;
        // The focus moves by as many rows as the page scrolled. Example: focus on row 10 and a top
        // row moving from 5 to 25 give row 30, capped at the last row; when nothing scrolled, the
        // focus goes to the last row.
        next.row = d != 0 ? std::min(next.row + d, lastRow) : lastRow;
        break;
    }
    case VK_PRIOR: {
        const CGridCellPos before = GetTopLeftScrollCell();
        OnVScroll(SB_PAGEUP);
        const int d = GetTopLeftScrollCell().row - before.row;
        next.row = d != 0 ? std::max(next.row + d, m_nFixedRows) : m_nFixedRows;
        break;
    }
    case VK_HOME:
        OnVScroll(SB_TOP);
        next.row = m_nFixedRows;
        break;
    case VK_END:
        OnVScroll(SB_BOTTOM);
        next.row = lastRow;
        break;
    default: return;
    }

    if (next == m_focus)
        return;
    // The focus and selection move only when no mouse action is in progress. The mouse mode is set
    // just for ExtendSelection, so it selects a row or a cell, and is then reset.
    if (m_nMouseMode == GRID_MOUSE_NONE) {
        m_prevSelected.clear();
        m_nMouseMode = m_bListMode ? GRID_MOUSE_SELECT_ROWS : GRID_MOUSE_SELECT_CELLS;
        m_selectionStart = next;
        SetFocusCell(-1, -1);
        m_focus = next;
        ExtendSelection(next);
        m_nMouseMode = GRID_MOUSE_NONE;
    }
    if (IsCellVisible(next))
        return;
    // A focus cell out of view is scrolled to, and then one more line step is taken in the
    // direction of travel. A wrapped Tab also puts the horizontal bar at the end or the start of
    // the row.
    EnsureVisible(next);
    switch (vk) {
    case VK_TAB:
        if (shift && wrapped) {
            OnVScroll(SB_LINEUP);
            SetScrollPosition(SB_HORZ, m_nHScrollMax);
        } else if (shift) {
            OnHScroll(SB_LINELEFT);
        } else if (wrapped) {
            OnVScroll(SB_LINEDOWN);
            SetScrollPosition(SB_HORZ, 0);
        } else {
            OnHScroll(SB_LINERIGHT);
        }
        break;
    case VK_LEFT: OnHScroll(SB_LINELEFT); break;
    case VK_UP: OnVScroll(SB_LINEUP); break;
    case VK_RIGHT: OnHScroll(SB_LINERIGHT); break;
    case VK_DOWN: OnVScroll(SB_LINEDOWN); break;
    default: break;
    }
    viewport()->update();
}

void CGridCtrl::OnChar(unsigned ch, bool ctrl)
{
    // The typed character opens the editor and becomes its first key, except with Ctrl, during a
    // mouse action, or for a Tab that the grid handles itself.
    if (!ctrl && m_nMouseMode == GRID_MOUSE_NONE && !(ch == unsigned(VK_TAB) && m_bHandleTabKey))
        BeginCellEdit(m_focus.row, m_focus.col, ch);
}

// ---- editing as the grid drives it ---------------------------------------------------------------------------

void CGridCtrl::BeginCellEdit(int row, int col, unsigned ch)
{
    // The cell is scrolled into view first, because an editor opens only over a cell that is
    // valid, editable, visible and has a rectangle.
    EnsureVisible(row, col);
    CRect rc;
    if (!IsValidCell(row, col) || !IsCellEditable(row, col) || !IsCellVisible(row, col) || !GetCellRect(row, col, &rc))
        return;
    NotifyOwner(row, col, LVN_BEGINLABELEDIT);
    const unsigned format = GetItemFormat(row, col);
    // DT_RIGHT wins over DT_CENTER; any other format gives a left-aligned editor.
    const unsigned style = (format & DT_RIGHT) ? ES_RIGHT : (format & DT_CENTER) ? ES_CENTER : 0;
    CreateInPlaceEditControl(rc, style, IDC_GRID_INPLACE, row, col, GetItemText(row, col), ch);
}

QWidget *CGridCtrl::CreateInPlaceEditControl(const CRect &rect, unsigned style, int id, int row, int col,
                                             const QString &text, unsigned ch)
{
    return new CInPlaceEdit(this, viewport(), rect, style, id, row, col, text, ch);
}

void CGridCtrl::EndCellEdit(int row, int col, const QString &text)
{
    // Only a changed text marks the cell modified; an unchanged edit leaves its state alone.
    if (text != GetItemText(row, col)) {
        SetModified(true, row, col);
        SetItemText(row, col, text);
    }
}

LRESULT CGridCtrl::OnEndEditNotify(const GRID_NOTIFY &nm)
{
    const int row = nm.item.row, col = nm.item.col;
    EndCellEdit(row, col, nm.item.text);
    InvalidateCell({row, col});
    NotifyOwner(row, col, LVN_ENDLABELEDIT);
    const LPARAM key = nm.item.param;
    // The editor reports in item.param the key that ended it. Tab and the Win32 keys VK_PRIOR to
    // VK_DOWN (page, end, home and arrows) move the focus and open the editor on the new cell, so
    // typing goes on from cell to cell; Shift is read from the keyboard at this moment.
    if (key == VK_TAB || (key >= VK_PRIOR && key <= VK_DOWN)) {
        const bool shift = QApplication::keyboardModifiers() & Qt::ShiftModifier;
        OnKeyDown(int(key), false, shift);
        BeginCellEdit(m_focus.row, m_focus.col, unsigned(key));
    }
    return 0;
}

// ---- list columns ------------------------------------------------------------------------------------------------

CComboGridCtrl::CComboGridCtrl(QWidget *parent) : CGridCtrl(0, 0, 0, 0, parent) {}

CComboGridCtrl::~CComboGridCtrl() { m_lists.clear(); }

QWidget *CComboGridCtrl::CreateInPlaceEditControl(const CRect &rect, unsigned style, int id, int row, int col,
                                                  const QString &text, unsigned ch)
{
    // A column with a list edits through a CInPlaceList in m_nListStyle and ignores the alignment
    // style; other columns use the plain editor.
    if (const QStringList *list = ColumnList(col))
        return new CInPlaceList(this, viewport(), rect, m_nListStyle, id, row, col, *list, text, ch);
    return CGridCtrl::CreateInPlaceEditControl(rect, style, id, row, col, text, ch);
}

bool CComboGridCtrl::SetColumnList(int col, const QStringList &list)
{
    // Fixed columns take no list. A second list for the same column is stored as well, but
    // FindColumnList returns the first entry found.
    if (col < m_nFixedCols)
        return false;
    m_lists.push_back({col, list});
    return true;
}

int CComboGridCtrl::FindColumnList(int col) const
{
    for (std::size_t i = 0; i < m_lists.size(); ++i)
        if (m_lists[i].col == col)
            return static_cast<int>(i);
    return -1;
}

const QStringList *CComboGridCtrl::ColumnList(int col) const
{
    const int i = FindColumnList(col);
    // The pointer points into m_lists and is valid only until the next SetColumnList, which may
    // grow the vector.
    return i < 0 ? nullptr : &m_lists[static_cast<std::size_t>(i)].texts;
}

bool CComboGridCtrl::SetItemFromList(int row, int col, int index)
{
    const QStringList *list = ColumnList(col);
    // An index outside the column's list, or a column without a list, returns false and leaves the
    // cell as it was.
    if (!list || index < 0 || index >= list->size())
        return false;
    return CGridCtrl::SetItemText(row, col, list->at(index));
}

bool CComboGridCtrl::InList(int row, int col, const QString &text) const
{
    const QStringList *list = ColumnList(col);
    // True for a column with no list, for a fixed row, or for an exact, case-sensitive entry.
    // Example: with a list of "On" and "Off", "on" is refused in a scrolled row.
    return !list || row < m_nFixedRows || list->contains(text, Qt::CaseSensitive);
}

bool CComboGridCtrl::SetItemText(int row, int col, const QString &text)
{
    if (!InList(row, col, text))
        return false;
    return CGridCtrl::SetItemText(row, col, text);
}

bool CComboGridCtrl::SetItem(const GRID_ITEM *item)
{
    if (!item || !GetCell(item->row, item->col))
        return false;
    // The list check applies only when the item carries text, the same rule SetItemText keeps.
    if ((item->mask & GRID_MASK_TEXT) && !InList(item->row, item->col, item->text))
        return false;
    return CGridCtrl::SetItem(item);
}
