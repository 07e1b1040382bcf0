// The skin library: every described skin on one sheet per kind, the window background, and the
// program's hand cursor.

#include "gallery/Gallery.h"

#include "platform/qt/HandCursor.h"
#include "res/Skins.h"

#include <QPainter>

namespace {

// Scans ids 1 to 9999 for skins of the kind, keeps those no wider than 300 px, and lays them out
// six to a row in 190×112 cells, each with its id above it. Example: 13 ids give 3 rows and a
// 1140×336 logical sheet; with no ids, max(1, rows) still gives one empty row, so the image stays
// valid.
QImage SkinSheet(SkinType type)
{
    std::vector<int> ids;
    for (int id = 1; id < 10000; ++id)
        if (Skins::Find(type, id) && Skins::NaturalSize(type, id).width() <= 300)
            ids.push_back(id);
    const int cols = 6, cellW = 190, cellH = 112;
    const int rows = int((ids.size() + cols - 1) / cols);
    QImage sheet(QSize(cols * cellW, std::max(1, rows) * cellH) * Gallery::Ratio(), QImage::Format_RGB32);
    sheet.setDevicePixelRatio(Gallery::Ratio());
    sheet.fill(QColor(0x10, 0x12, 0x15));
    QPainter p(&sheet);
    p.setPen(QColor(0x8C, 0x95, 0xA3));
    for (size_t i = 0; i < ids.size(); ++i) {
        const int x = int(i % cols) * cellW, y = int(i / cols) * cellH;
        const QPixmap pm = Skins::Get(type, ids[i], {}, SkinLang::Current, Gallery::Ratio());
        p.drawText(x + 6, y + 14, QString::number(ids[i]));
        QSize s = Skins::NaturalSize(type, ids[i]);
        // An image larger than the 178×88 space under the label is scaled down, keeping its shape;
        // a smaller one is drawn at its natural size.
        if (s.width() > cellW - 12 || s.height() > cellH - 24)
            s = s.scaled(cellW - 12, cellH - 24, Qt::KeepAspectRatio);
        p.drawPixmap(QRect(QPoint(x + 6, y + 20), s), pm);
    }
    return sheet;
}

}  // namespace

ZK_GALLERY(skins_bitmap) { return SkinSheet(SkinType::Bitmap); }

ZK_GALLERY(skins_png) { return SkinSheet(SkinType::Png); }

ZK_GALLERY(skin_main_background) { return Skins::Bitmap(284, {}, SkinLang::Current, Gallery::Ratio()).toImage(); }

ZK_GALLERY(skin_input_picture) { return Skins::Png(654, {}, SkinLang::Current, Gallery::Ratio()).toImage(); }

ZK_GALLERY(hand_cursor)
{
    // The cursor is enlarged to 128×128 logical pixels, and the ratio is set again so the enlarged
    // image shows at that logical size.
    QImage img = HandCursorPixmap(Gallery::Ratio()).toImage().scaled(QSize(128, 128) * Gallery::Ratio());
    img.setDevicePixelRatio(Gallery::Ratio());
    return img;
}
