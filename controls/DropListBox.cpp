/*
 * A single-selection list used as a drop-down, with each row paired with a DropListItem record in
 * m_records at the same index. AddGroupItem makes the first row of each new group a bold separator
 * ruled to the right, and DropItemDelegate paints rows from these records with the list's colours
 * and fonts. The row under the mouse becomes the current row without sending signals, and a left
 * release or Enter on a non-separator row emits picked. Colours go in as a style sheet, applied at
 * once when the list is visible and at the next show otherwise.
 */
#include "controls/DropListBox.h"

#include "platform/qt/QtGlobals.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cmath>

namespace {

class DropItemDelegate : public QStyledItemDelegate {
public:
    explicit DropItemDelegate(CDropListBox *list) : QStyledItemDelegate(list), m_list(list) {}

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // Every row gets the list's item height, which SetListFont sets.
        return QSize(10, m_list->GetItemHeight());
    }

    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const override
    {
        const int row = index.row();
        const DropListItem *rec = m_list->Record(row);
        if (!rec)
            return;
        // Separators never draw as selected, even under the mouse or with focus.
        const bool selected = (opt.state & (QStyle::State_Selected | QStyle::State_HasFocus)) && !rec->separator;
        const QRect r = opt.rect;
        p->save();
        p->fillRect(r, ToQColor(selected ? m_list->SelectionColour() : m_list->BackColour()));
        const QString text = index.data().toString();
        QRect textArea = r.adjusted(4, 0, -5, 0);
        // A line taller than the row (the font's rounded ascent and descent over its logical
        // height) gives up its top, the room above the capitals, so that what lies below the
        // baseline, an underscore, stays in the row.
        const int line = QFontMetrics(rec->separator ? m_list->BoldFont() : m_list->font()).height();
        // Worked: a 15-pixel row with a 17-pixel font line moves the text area's top up to 2
        // pixels above the row, while its bottom stays where it was.
        if (line > textArea.height())
            textArea.setTop(textArea.bottom() + 1 - line);
        if (rec->separator) {
            p->setFont(m_list->BoldFont());
            p->setPen(ToQColor(rec->textColour));
            const QRect measured = p->fontMetrics().boundingRect(textArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
            p->drawText(measured, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
            // The rule runs at the caption's middle, from 2 pixels past the caption to 2 pixels
            // short of the row's right edge, and only when there is room for it.
            const int y = measured.center().y();
            if (measured.right() + 2 < r.right() - 2)
                p->drawLine(measured.right() + 2, y, r.right() - 2, y);
        } else {
            p->setFont(m_list->font());
            p->setPen(ToQColor(selected ? rec->highlightColour : rec->textColour));
            // Long items are elided to the area's width and drawn centred.
            const QString shown = p->fontMetrics().elidedText(text, Qt::ElideRight, textArea.width());
            p->drawText(textArea, Qt::AlignCenter | Qt::TextSingleLine, shown);
        }
        p->restore();
    }

private:
    CDropListBox *m_list;
};

}  // namespace

CDropListBox::CDropListBox(QWidget *parent) : QListWidget(parent)
{
    setItemDelegate(new DropItemDelegate(this));
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFocusPolicy(Qt::StrongFocus);
    ApplyColours();
}

CDropListBox::~CDropListBox() = default;

void CDropListBox::ApplyColours()
{
    // The style sheet is set only while the list is visible; the flag makes showEvent apply it at
    // the next show, once.
    m_bColoursPending = true;
    if (isVisible())
        ApplyColoursNow();
}

void CDropListBox::showEvent(QShowEvent *e)
{
    if (m_bColoursPending)
        ApplyColoursNow();
    QListWidget::showEvent(e);
}

void CDropListBox::ApplyColoursNow()
{
    m_bColoursPending = false;
    // %1, the back colour, fills the list and the scroll bar; %2, the selection colour, paints the
    // scroll handle.
    setStyleSheet(QStringLiteral(
                      "QListWidget { background: %1; border: none; }"
                      "QScrollBar:vertical { background: %1; width: 10px; margin: 0; }"
                      "QScrollBar::handle:vertical { background: %2; min-height: 14px; border-radius: 4px; margin: 1px; }"
                      "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                      "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
                      .arg(ToQColor(m_clrBack).name(), ToQColor(m_clrSelection).name()));
    viewport()->update();
}

void CDropListBox::SetListFont(const QFont &font, int logicalHeight)
{
    // Only the first font given is kept; later calls change nothing.
    if (m_bHasFont)
        return;
    m_bHasFont = true;
    m_font = font;
    setFont(font);
    m_fontBold = font;
    m_fontBold.setWeight(QFont::Bold);
    // doItemsLayout then lays the rows out again at the new height.
    m_nItemHeight = ItemHeightFor(font, logicalHeight);
    doItemsLayout();
}

int CDropListBox::ItemHeightFor(const QFont &font, int logicalHeight)
{
    // A positive logical height is taken as it is.
    if (logicalHeight > 0)
        return logicalHeight;
    // A list resolves its font against the item views' own font when the platform gives them
    // one, otherwise against the application's.
    const QFont app = QApplication::font();
    QFont natural = app;
    // Takes the first class font that differs from the application's font.
    for (const char *cls : {"CDropListBox", "QListWidget", "QListView", "QAbstractItemView"}) {
        const QFont f = QApplication::font(cls);
        if (!f.isCopyOf(app)) {
            natural = f;
            break;
        }
    }
    const QFontMetricsF metrics(font.resolve(natural));
    // Worked: an ascent of 11.6 and a descent of 3.2 round to 15, and the result is never below 1.
    return std::max(1, int(std::lround(metrics.ascent() + metrics.descent())));
}

int CDropListBox::AddItem(const QString &text) { return InsertItem(count(), text); }

int CDropListBox::InsertItem(int index, const QString &text)
{
    // Plain items count as one group: the first one into an empty list makes m_nGroups 1.
    if (m_records.empty())
        ++m_nGroups;
    // Checked before the insert, so the saved selection is applied to the list as it stands while
    // the second row is being added.
    if (m_records.size() == 1)
        SetCurSel(m_nSavedSel);
    // An out-of-range index is clamped, so -1 inserts at the top and a large index appends.
    index = std::clamp(index, 0, count());
    m_records.insert(m_records.begin() + index, DropListItem{});
    insertItem(index, text);
    return index;
}

int CDropListBox::AddGroupItem(const QString &text, int group, COLORREF textColour, COLORREF highlightColour)
{
    // Groups go up one at a time. With two groups, group 4 is refused with -1, group 3 opens a new
    // group with a separator row, and group 1 or 2 adds a plain row at the end.
    if (group > m_nGroups + 1)
        return -1;
    DropListItem rec{false, textColour, highlightColour};
    if (group == m_nGroups + 1) {
        ++m_nGroups;
        rec.separator = true;
    }
    m_records.push_back(rec);
    addItem(text);
    return count() - 1;
}

int CDropListBox::DeleteItem(int index)
{
    if (index < 0 || index >= count())
        return -1;
    const bool separator = m_records[size_t(index)].separator;
    int last = index + 1;
    // Deleting a separator takes its whole group, up to the next separator: with rows S a b S c,
    // deleting row 0 removes rows 2, 1 and 0, leaves S c and returns 2.
    if (separator) {
        --m_nGroups;
        while (last < count() && !m_records[size_t(last)].separator)
            ++last;
    }
    // Working from the back keeps the indexes still to be removed valid, and keeps the records
    // aligned with the items.
    for (int i = last - 1; i >= index; --i) {
        delete takeItem(i);
        m_records.erase(m_records.begin() + i);
    }
    return count();
}

void CDropListBox::ResetContent()
{
    m_records.clear();
    m_nGroups = 0;
    m_nSavedSel = 0;
    clear();
}

void CDropListBox::SetBackColor(COLORREF c)
{
    m_clrBack = c;
    ApplyColours();
}

void CDropListBox::SetSelectionColor(COLORREF c)
{
    m_clrSelection = c;
    ApplyColours();
}

void CDropListBox::SetCurSel(int index)
{
    // Blocks the list's signals, so a selection set here, including by hovering, sends no
    // notification.
    const QSignalBlocker block(this);
    if (index < 0 || index >= count()) {
        setCurrentRow(-1);
        clearSelection();
        return;
    }
    setCurrentRow(index);
}

QString CDropListBox::GetText(int index) const
{
    const QListWidgetItem *it = item(index);
    return it ? it->text() : QString();
}

const DropListItem *CDropListBox::Record(int index) const
{
    return index >= 0 && size_t(index) < m_records.size() ? &m_records[size_t(index)] : nullptr;
}

void CDropListBox::mouseMoveEvent(QMouseEvent *e)
{
    // The item under the mouse becomes the selection, without a notification.
    const QModelIndex idx = indexAt(e->position().toPoint());
    // Only a change of row sets the selection, so moving within a row does nothing.
    if (idx.isValid() && idx.row() != currentRow())
        SetCurSel(idx.row());
    e->accept();
}

void CDropListBox::mousePressEvent(QMouseEvent *e)
{
    const QModelIndex idx = indexAt(e->position().toPoint());
    if (idx.isValid())
        SetCurSel(idx.row());
    // Neither press nor release passes the event to QListWidget, so its own selection handling
    // does not run.
    e->accept();
}

void CDropListBox::mouseReleaseEvent(QMouseEvent *e)
{
    const QModelIndex idx = indexAt(e->position().toPoint());
    e->accept();
    // Only a left release on a non-separator row emits picked; other buttons only select.
    if (idx.isValid() && e->button() == Qt::LeftButton) {
        const DropListItem *rec = Record(idx.row());
        if (rec && !rec->separator)
            emit picked(idx.row());
    }
}

void CDropListBox::keyPressEvent(QKeyEvent *e)
{
    // Enter picks the current row as a left release does; every other key goes to QListWidget.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        const DropListItem *rec = Record(currentRow());
        if (rec && !rec->separator)
            emit picked(currentRow());
        e->accept();
        return;
    }
    QListWidget::keyPressEvent(e);
}
