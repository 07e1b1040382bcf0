/*
 * Draws the console's control skins by code and hands them out as pixmaps at a given size and
 * device ratio. A skin is addressed by type and id. A painter registered at run time comes first,
 * then a spec registered at run time, then the built-in table, and an undescribed id still gets a
 * plain button face. Paint dispatches a spec on its style to one helper per kind of control, most
 * of them built on paintFace for the raised face and drawWords for fitted text. Get keeps rendered
 * pixmaps in a cost-limited cache, which every registration empties.
 */
#include "res/Skins.h"

#include "res/SkinTable.h"

#include "platform/GlobalData.h"
#include "platform/qt/DevicePixels.h"

#include <QFont>
#include <QFontMetrics>
#include <QCache>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <map>


namespace Skins {
namespace {

// Everything that changes a rendered pixmap for a given registry; the spec's content is not part
// of it, which is why any registration clears the cache.
struct Key {
    SkinType type;
    int id;
    int w, h;
    bool chinese;
    int ratioMilli;  // the device pixel ratio in thousandths
    bool operator==(const Key &o) const
    {
        return type == o.type && id == o.id && w == o.w && h == o.h && chinese == o.chinese &&
               ratioMilli == o.ratioMilli;
    }
};
// Fields are hashed separately and XORed, so equal keys give equal hashes, which is all QCache
// needs. The size is packed as w<<16 ^ h: 40x20 hashes as 0x280014.
size_t qHash(const Key &k, size_t seed = 0)
{
    return ::qHash(int(k.type), seed) ^ ::qHash(k.id, seed) ^ ::qHash((k.w << 16) ^ k.h, seed) ^
           ::qHash(k.ratioMilli * 31, seed) ^ (k.chinese ? 0x9e37 : 0);
}

// Ratios are kept to thousandths: what a screen reports can differ from a wanted ratio by a
// rounding error.
int milli(qreal ratio) { return int(std::lround(ratio * 1000)); }
// Out-of-range ratios fall back to 1, and so does NaN, since its comparisons are false. Others are
// rounded to thousandths, so 1.2499999 becomes 1.25 and shares cache entries with it.
qreal sane(qreal ratio) { return ratio > 0.01 && ratio < 64 ? milli(ratio) / 1000.0 : 1.0; }

struct Custom {
    QSize size;
    Painter painter;
};

// Rendered pixmaps, least recently used first out, costed in KiB. The budget holds every control
// skin of a page many times over and a few window-sized backgrounds; a window that is resized
// through many sizes cannot grow it.
constexpr int kCacheBudgetKiB = 24 * 1024;

// Width and height are device pixels: a 100x30 pixmap of depth 32 costs 11 KiB, and nothing costs
// under 1. The 24576 KiB budget holds three 1920x1080 backgrounds at 8100 KiB each.
int costKiB(const QPixmap &pm) { return std::max(1, int(qint64(pm.width()) * pm.height() * pm.depth() / 8 / 1024)); }

struct Registry {
    std::map<std::pair<int, int>, SkinSpec> specs;      // registered at run time
    std::map<std::pair<int, int>, Custom> painters;
    // QCache's maximum cost is the budget in KiB, matching costKiB's units.
    QCache<Key, QPixmap> cache{kCacheBudgetKiB};
};

Registry &registry()
{
    // Built on first use, so skins can be registered before anything else is drawn.
    static Registry r;
    return r;
}

std::pair<int, int> slot(SkinType type, int id) { return {int(type), id}; }

bool wantChinese(SkinLang lang)
{
    switch (lang) {
    case SkinLang::Chinese: return true;
    case SkinLang::English: return false;
    case SkinLang::Current: break;
    }
    // Current reads the global at each call, so a language switch shows on the next draw. Get also
    // puts the result in its key, keeping both languages' pixmaps apart.
    return g_bChinese.load() != 0;
}

// An accent of 0 means the palette's own; any other value has its alpha byte forced opaque, so
// 0x00FF8800 becomes 0xFFFF8800.
QColor accentOf(const SkinSpec &s) { return QColor::fromRgb(s.accent ? (s.accent | 0xFF000000u) : Palette::Accent); }

bool isChecked(SkinState s)
{
    return s == SkinState::Checked || s == SkinState::CheckedHover || s == SkinState::CheckedPressed ||
           s == SkinState::DisabledChecked;
}
bool isHover(SkinState s) { return s == SkinState::Hover || s == SkinState::CheckedHover; }
bool isPressed(SkinState s) { return s == SkinState::Pressed || s == SkinState::CheckedPressed; }
bool isDisabled(SkinState s) { return s == SkinState::Disabled || s == SkinState::DisabledChecked; }

QString wordsOf(const SkinSpec &s, bool chinese)
{
    // Chinese words are used only when Chinese is wanted and the spec has some; otherwise English.
    // If English is empty the Chinese stands in, and null gives an empty string, which drawWords
    // skips.
    const char *t = (chinese && s.textCn && *s.textCn) ? s.textCn : s.textEn;
    if ((!t || !*t) && s.textCn && *s.textCn)
        t = s.textCn;  // a skin with Chinese words only shows them in either language
    return QString::fromUtf8(t ? t : "");
}

QFont skinFont(int pixelSize, bool bold)
{
    QFont f;
    f.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("WenQuanYi Micro Hei")});
    // Sizes below 6 pixels are raised to 6.
    f.setPixelSize(std::max(6, pixelSize));
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

}  // namespace

bool HasChineseWords(const QString &text)
{
    // Any UTF-16 unit from U+2E80 up counts, surrogates included, so a character outside the basic
    // plane also gets the Chinese minimum size.
    for (const QChar c : text)
        if (c.unicode() >= 0x2E80)
            return true;
    return false;
}

namespace {

// Shrinks the font until the words fit the rectangle's width, but never Chinese words below
// MinChinesePixels: those take the face's padding first (up to `slack` pixels each side), and
// are shortened with an ellipsis only when even that is too narrow.
void drawWords(QPainter &p, QRectF r, const QString &text, QColor colour, bool bold,
               int align = Qt::AlignCenter, double slack = 2)
{
    // Rectangles under 4 pixels either way draw nothing.
    if (text.isEmpty() || r.width() < 4 || r.height() < 4)
        return;
    const int floor = HasChineseWords(text) ? MinChinesePixels : 7;
    // The starting size is 56% of the height, kept within floor..max(floor, 15): a 20-pixel-high
    // box starts at 11 pixels, a 40-pixel one at 15.
    int px = std::clamp(int(r.height() * 0.56), floor, std::max(floor, 15));
    QFont f = skinFont(px, bold);
    auto width = [&] { return QFontMetrics(f).horizontalAdvance(text); };
    // The font steps down one pixel at a time, keeping 2 pixels of margin on each side.
    while (px > floor && width() > r.width() - 4)
        f.setPixelSize(--px);
    QString shown = text;
    if (width() > r.width() - 4) {
        // Take a 40-wide box with words 44 wide at the floor size. The excess over 36 is 8, so
        // grow is min(2, 4.5) = 2 and the box becomes 44 wide. 44 is still over 42, so the words
        // are elided to 42 pixels.
        const double grow = std::min(slack, (width() - (r.width() - 4)) / 2.0 + 0.5);
        r.adjust(-grow, 0, grow, 0);
        if (width() > r.width() - 2)
            shown = QFontMetrics(f).elidedText(text, Qt::ElideRight, int(r.width()) - 2);
    }
    p.setFont(f);
    p.setPen(colour);
    p.drawText(r, align, shown);
}

QColor mix(QColor a, QColor b, double t)
{
    // Each RGB channel is interpolated straight: t 0 gives a and 1 gives b. The result is opaque
    // whatever alphas came in.
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t);
}

void paintFace(QPainter &p, const QRectF &r, const SkinSpec &s, double radius)
{
    const QColor acc = accentOf(s);
    const bool chk = isChecked(s.state), hov = isHover(s.state), prs = isPressed(s.state), dis = isDisabled(s.state);
    // The order matters. Hover lightens first. A checked face is then pulled toward the accent
    // (42% at the top, 28% at the bottom) unless disabled. Pressed swaps the ends, and disabled
    // finally fades both halfway to the background.
    QColor top = QColor::fromRgb(Palette::PanelLight), bottom = QColor::fromRgb(Palette::Panel);
    if (hov) {
        top = top.lighter(118);
        bottom = bottom.lighter(112);
    }
    if (chk && !dis) {
        top = mix(top, acc, 0.42);
        bottom = mix(bottom, acc, 0.28);
    }
    if (prs)
        std::swap(top, bottom);
    if (dis) {
        top = mix(top, QColor::fromRgb(Palette::Background), 0.5);
        bottom = mix(bottom, QColor::fromRgb(Palette::Background), 0.5);
    }
    // The half-pixel inset puts the 1-pixel frame on pixel centres, so it is not smeared over two
    // rows.
    QRectF body = r.adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient g(body.topLeft(), body.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setPen(QPen(QColor::fromRgb(Palette::Frame), 1));
    p.setBrush(g);
    p.drawRoundedRect(body, radius, radius);
    // Inner highlight along the top edge and an accent outline for hover and checked looks.
    if (!prs && body.height() > 6) {
        p.setPen(QPen(QColor(255, 255, 255, dis ? 12 : 34), 1));
        p.drawLine(QPointF(body.left() + radius, body.top() + 1), QPointF(body.right() - radius, body.top() + 1));
    }
    // The outline sits one pixel inside the frame and is more opaque on hover (230) than for a
    // checked face (150).
    if ((hov || chk) && !dis) {
        QColor edge = acc;
        edge.setAlpha(hov ? 230 : 150);
        p.setPen(QPen(edge, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(body.adjusted(1, 1, -1, -1), std::max(0.0, radius - 1), std::max(0.0, radius - 1));
    }
}

QColor textColour(const SkinSpec &s)
{
    if (isDisabled(s.state))
        return QColor::fromRgb(Palette::TextDim).darker(120);
    if (isChecked(s.state) || isHover(s.state))
        return Qt::white;
    return QColor::fromRgb(Palette::Text);
}

void paintButton(QPainter &p, const QRect &r, const SkinSpec &s, bool chinese)
{
    // The corner radius is a quarter of the short side, at most 4: a 12-pixel-high button gets 3.
    const double radius = std::min(4.0, std::min(r.width(), r.height()) / 4.0);
    paintFace(p, r, s, radius);
    QRectF tr = r.adjusted(3, 1, -3, -1);
    // Pressed words drop one pixel along with the swapped gradient.
    if (isPressed(s.state))
        tr.translate(0, 1);
    drawWords(p, tr, wordsOf(s, chinese), textColour(s), true);
}

void paintLedDot(QPainter &p, QPointF c, double rad, QColor colour, bool lit)
{
    // The gradient's centre sits up and to the left of the dot and reaches 1.4 radii, giving a lit
    // dome. Unlit dots get a fixed grey gradient whatever colour is passed.
    QRadialGradient g(c - QPointF(rad * 0.35, rad * 0.35), rad * 1.4);
    if (lit) {
        g.setColorAt(0, colour.lighter(170));
        g.setColorAt(0.5, colour);
        g.setColorAt(1, colour.darker(170));
        QColor halo = colour;
        halo.setAlpha(60);
        p.setPen(Qt::NoPen);
        p.setBrush(halo);
        // The halo is 1.5 pixels wider and drawn first, so the dot covers its middle.
        p.drawEllipse(c, rad + 1.5, rad + 1.5);
    } else {
        g.setColorAt(0, QColor(0x55, 0x5B, 0x66));
        g.setColorAt(1, QColor(0x1A, 0x1D, 0x22));
    }
    p.setPen(QPen(QColor::fromRgb(Palette::Frame), 1));
    p.setBrush(g);
    p.drawEllipse(c, rad, rad);
}

void paintToggle(QPainter &p, const QRect &r, const SkinSpec &s, bool chinese)
{
    SkinSpec face = s;
    const bool lit = isChecked(s.state);
    // The switch shows its state by its lamp; the face itself only reacts to hover and press.
    face.state = isDisabled(s.state) ? SkinState::Disabled
                 : isPressed(s.state) ? SkinState::Pressed
                 : isHover(s.state)   ? SkinState::Hover
                                      : SkinState::Normal;
    const double radius = std::min(4.0, std::min(r.width(), r.height()) / 4.0);
    paintFace(p, r, face, radius);
    const QString words = wordsOf(s, chinese);
    // The lamp radius is 20% of the short side, kept within 2..6: a 24-pixel-high toggle gets 4.8.
    const double rad = std::clamp(std::min(r.width(), r.height()) * 0.2, 2.0, 6.0);
    // Without words the lamp is centred. With words it sits 4 pixels in from the left, and the
    // words start 2 pixels past it.
    if (words.isEmpty()) {
        paintLedDot(p, QRectF(r).center(), rad, accentOf(s), lit && !isDisabled(s.state));
        return;
    }
    const double cx = r.left() + 4 + rad;
    paintLedDot(p, QPointF(cx, QRectF(r).center().y()), rad, accentOf(s), lit && !isDisabled(s.state));
    QRectF tr(cx + rad + 2, r.top() + 1, r.right() - (cx + rad + 2) - 2, r.height() - 2);
    drawWords(p, tr, words, lit ? Qt::white : textColour(face), true);
}

void paintPanel(QPainter &p, const QRect &r, const SkinSpec &s, bool chinese)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor::fromRgb(Palette::Panel));
    g.setColorAt(1, QColor::fromRgb(Palette::Background));
    p.fillRect(r, g);
    // Fine brushed lines give the metal a grain without drawing attention: one tiled brush
    // rather than a translucent line per row, so a window-sized panel costs one fill.
    static const QBrush grain = [] {
        // An 8x3 tile whose bottom row is faint white; tiled, it lights every third row.
        QImage tile(8, 3, QImage::Format_ARGB32_Premultiplied);
        tile.fill(Qt::transparent);
        for (int x = 0; x < tile.width(); ++x)
            tile.setPixelColor(x, 2, QColor(255, 255, 255, 6));
        return QBrush(tile);
    }();
    // The brush origin moves to the panel's corner, so the grain lines keep their place within the
    // panel wherever it is drawn. It is reset afterwards so later brushes are not shifted.
    p.setBrushOrigin(r.left(), r.top());
    p.fillRect(QRect(r.left(), r.top(), r.width(), r.height() - 1), grain);
    p.setBrushOrigin(0, 0);
    p.setPen(QPen(QColor::fromRgb(Palette::Frame), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5));
    p.setPen(QPen(QColor(255, 255, 255, 22), 1));
    p.drawLine(r.left() + 1, r.top() + 1, r.right() - 1, r.top() + 1);
    const QString words = wordsOf(s, chinese);
    // From 600 pixels wide a panel is taken for a window background rather than a group box.
    if (r.width() >= 600) {
        // A window-sized background: a caption band with the title centred, an accent rule
        // under it, and a darker foot so the page area reads as one console face.
        const int bandH = 28;
        const QRect band(r.left() + 1, r.top() + 1, r.width() - 2, bandH);
        QLinearGradient bg(band.topLeft(), band.bottomLeft());
        bg.setColorAt(0, QColor(0x30, 0x35, 0x3E));
        bg.setColorAt(1, QColor(0x1F, 0x23, 0x29));
        p.fillRect(band, bg);
        QColor acc = accentOf(s);
        acc.setAlpha(190);
        p.setPen(QPen(acc, 1));
        p.drawLine(band.left(), band.bottom() + 1, band.right(), band.bottom() + 1);
        // The title keeps 120 pixels clear at each end of the band.
        drawWords(p, QRectF(band).adjusted(120, 3, -120, -3), words, QColor::fromRgb(Palette::Text), true);
        QLinearGradient foot(QPointF(0, r.bottom() - 40), QPointF(0, r.bottom()));
        foot.setColorAt(0, QColor(0, 0, 0, 0));
        foot.setColorAt(1, QColor(0, 0, 0, 70));
        p.fillRect(QRect(r.left() + 1, r.bottom() - 40, r.width() - 2, 40), foot);
    } else if (!words.isEmpty()) {
        // The caption height is a fifth of the panel, kept within 12..22: a 100-high panel gets
        // 20.
        const int h = std::min(22, std::max(12, r.height() / 5));
        QRectF band(r.left() + 8, r.top() + 3, r.width() - 16, h);
        drawWords(p, band, words, QColor::fromRgb(Palette::TextDim), true, Qt::AlignLeft | Qt::AlignVCenter);
        QColor acc = accentOf(s);
        acc.setAlpha(160);
        p.setPen(QPen(acc, 1));
        p.drawLine(QPointF(r.left() + 8, band.bottom() + 1.5), QPointF(r.right() - 8, band.bottom() + 1.5));
    }
}

void paintTab(QPainter &p, const QRect &r, const SkinSpec &s, bool chinese)
{
    SkinSpec face = s;
    const bool sel = isChecked(s.state);
    // A selected tab keeps a normal face; its selection shows as the accent bar, not as the tinted
    // checked face.
    if (sel)
        face.state = SkinState::Normal;
    paintFace(p, r.adjusted(0, 0, 0, 3), face, 4);  // the bottom corners fall outside: square foot
    if (sel) {
        // The bar is three pixels high, 2 pixels in from each side, on the tab's last rows.
        p.fillRect(QRect(r.left() + 2, r.bottom() - 2, r.width() - 4, 3), accentOf(s));
    }
    drawWords(p, QRectF(r).adjusted(4, 1, -4, -3), wordsOf(s, chinese), sel ? Qt::white : textColour(s), true);
}

void paintTrack(QPainter &p, const QRect &r, const SkinSpec &s)
{
    p.fillRect(r, QColor::fromRgb(Palette::Background));
    // Orientation comes from shape alone: a square track counts as vertical.
    const bool vertical = r.height() >= r.width();
    const double len = vertical ? r.height() : r.width();
    // Scale ticks on both sides of the slot.
    p.setPen(QPen(QColor(255, 255, 255, 40), 1));
    const int ticks = 10;
    for (int i = 0; i <= ticks; ++i) {
        // Eleven ticks run from 4 pixels in to 4 pixels before the end; on a 108-pixel track they
        // fall every 10 pixels from 4 to 104. Ticks 0, 5 and 10 are 22% of the cross size, the
        // rest 13%.
        const double t = 4 + (len - 8) * i / ticks;
        if (vertical) {
            const double y = r.top() + t;
            const double w = (i % 5 == 0) ? r.width() * 0.22 : r.width() * 0.13;
            p.drawLine(QPointF(r.left() + 1, y), QPointF(r.left() + 1 + w, y));
            p.drawLine(QPointF(r.right() - w, y), QPointF(r.right(), y));
        } else {
            const double x = r.left() + t;
            const double h = (i % 5 == 0) ? r.height() * 0.22 : r.height() * 0.13;
            p.drawLine(QPointF(x, r.top() + 1), QPointF(x, r.top() + 1 + h));
            p.drawLine(QPointF(x, r.bottom() - h), QPointF(x, r.bottom()));
        }
    }
    const double slot = 4;
    // The slot is 4 pixels wide, centred across the track and inset 3 pixels at each end.
    QRectF sr = vertical ? QRectF(QRectF(r).center().x() - slot / 2, r.top() + 3, slot, r.height() - 6)
                         : QRectF(r.left() + 3, QRectF(r).center().y() - slot / 2, r.width() - 6, slot);
    p.setPen(QPen(QColor::fromRgb(Palette::Frame), 1));
    p.setBrush(QColor(0x08, 0x09, 0x0B));
    p.drawRoundedRect(sr, 2, 2);
    if (!isDisabled(s.state)) {
        // The lit line along the slot: one pixel wide, on whole device pixels at any scale.
        QColor acc = accentOf(s);
        // A checked track lights the slot at alpha 170, others at 70, and a disabled one not at
        // all.
        acc.setAlpha(isChecked(s.state) ? 170 : 70);
        const int across = int(std::floor(vertical ? sr.center().x() : sr.center().y()));
        // The ends are rounded inward to whole pixels 2 pixels inside the slot, and the far end is
        // taken one pixel further in.
        const int from = int(std::ceil(vertical ? sr.top() + 2 : sr.left() + 2));
        const int to = int(std::floor(vertical ? sr.bottom() - 2 : sr.right() - 2)) - 1;
        FillHairline(p, vertical ? QLine(across, from, across, to) : QLine(from, across, to, across), acc);
    }
}

void paintThumb(QPainter &p, const QRect &r, const SkinSpec &s)
{
    p.fillRect(r, QColor::fromRgb(Palette::Key));  // key colour: masked away by the slider
    const bool vertical = r.width() >= r.height();  // a vertical fader's cap is wider than tall
    QRectF body = QRectF(r).adjusted(1, 1, -1, -1);
    const bool dim = isDisabled(s.state);
    // The ridge: the colours change sharply between 48% and 52% of a gradient that runs across the
    // cap's short way.
    QLinearGradient g(body.topLeft(), vertical ? body.bottomLeft() : body.topRight());
    g.setColorAt(0, dim ? QColor(0x5A, 0x5E, 0x66) : QColor(0xD7, 0xDC, 0xE3));
    g.setColorAt(0.48, dim ? QColor(0x44, 0x48, 0x4F) : QColor(0x9A, 0xA1, 0xAC));
    g.setColorAt(0.52, dim ? QColor(0x3C, 0x40, 0x46) : QColor(0x7C, 0x83, 0x8E));
    g.setColorAt(1, dim ? QColor(0x2E, 0x31, 0x36) : QColor(0x4C, 0x52, 0x5B));
    p.setPen(QPen(QColor(0x0A, 0x0B, 0x0D), 1));  // a near-black outline that the key leaves alone
    p.setBrush(g);
    p.drawRoundedRect(body.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    // The grip line takes the accent when checked or hovered; a disabled cap overrides both with
    // grey.
    QColor line = isChecked(s.state) || isHover(s.state) ? accentOf(s) : QColor(0xF4, 0xF6, 0xF8);
    if (dim)
        line = QColor(0x8C, 0x95, 0xA3);
    p.setPen(QPen(line, vertical ? 2 : 2));
    if (vertical)
        p.drawLine(QPointF(body.left() + 3, body.center().y()), QPointF(body.right() - 3, body.center().y()));
    else
        p.drawLine(QPointF(body.center().x(), body.top() + 3), QPointF(body.center().x(), body.bottom() - 3));
}

void paintArrow(QPainter &p, const QRect &r, const SkinSpec &s)
{
    paintFace(p, r, s, std::min(3.0, std::min(r.width(), r.height()) / 4.0));
    // The direction word is read from the English text whatever the language. "up", "left" and
    // "right" give triangles, "plus" and "minus" give strokes, and anything else gives a downward
    // triangle.
    const QString dir = QString::fromUtf8(s.textEn);
    // The glyph lives in the middle 40% across and 36% down.
    QRectF a = QRectF(r).adjusted(r.width() * 0.3, r.height() * 0.32, -r.width() * 0.3, -r.height() * 0.32);
    if (isPressed(s.state))
        a.translate(0, 1);
    QPolygonF tri;
    if (dir == QLatin1String("up"))
        tri << QPointF(a.left(), a.bottom()) << QPointF(a.right(), a.bottom()) << QPointF(a.center().x(), a.top());
    else if (dir == QLatin1String("left"))
        tri << QPointF(a.right(), a.top()) << QPointF(a.right(), a.bottom()) << QPointF(a.left(), a.center().y());
    else if (dir == QLatin1String("right"))
        tri << QPointF(a.left(), a.top()) << QPointF(a.left(), a.bottom()) << QPointF(a.right(), a.center().y());
    else if (dir == QLatin1String("plus") || dir == QLatin1String("minus")) {
        p.setPen(QPen(textColour(s), 2, Qt::SolidLine, Qt::FlatCap));
        const QPointF c = a.center();
        // Strokes reach half the short side plus one pixel from the centre. They are drawn and the
        // function returns before the triangle fill below.
        const double h = std::min(a.width(), a.height()) / 2 + 1;
        p.drawLine(QPointF(c.x() - h, c.y()), QPointF(c.x() + h, c.y()));
        if (dir == QLatin1String("plus"))
            p.drawLine(QPointF(c.x(), c.y() - h), QPointF(c.x(), c.y() + h));
        return;
    } else
        tri << QPointF(a.left(), a.top()) << QPointF(a.right(), a.top()) << QPointF(a.center().x(), a.bottom());
    p.setPen(Qt::NoPen);
    // Hover fills the arrow with the accent.
    p.setBrush(isHover(s.state) ? accentOf(s) : textColour(s));
    p.drawPolygon(tri);
}

void paintBar(QPainter &p, const QRect &r, const SkinSpec &s, bool chinese)
{
    // Any hot state paints the bar in the accent, and disabled overrides it with the panel colour.
    // The gradient then runs from 12% lighter to 18% darker.
    QColor c = isHover(s.state) || isPressed(s.state) || isChecked(s.state) ? accentOf(s)
                                                                             : QColor::fromRgb(Palette::PanelLight);
    if (isDisabled(s.state))
        c = QColor::fromRgb(Palette::Panel);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, c.lighter(112));
    g.setColorAt(1, c.darker(118));
    p.fillRect(r, g);
    p.setPen(QPen(QColor::fromRgb(Palette::Frame), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5));
    drawWords(p, QRectF(r).adjusted(6, 0, -6, 0), wordsOf(s, chinese), Qt::white, false,
              Qt::AlignLeft | Qt::AlignVCenter);
}

void paintLabel(QPainter &p, const QRect &r, const SkinSpec &s, bool chinese)
{
    p.fillRect(r, QColor::fromRgb(Palette::Panel));
    drawWords(p, QRectF(r).adjusted(2, 0, -2, 0), wordsOf(s, chinese),
              isChecked(s.state) ? accentOf(s) : QColor::fromRgb(Palette::Text), true);
}

void paintPicture(QPainter &p, const QRect &r, const SkinSpec &s, bool chinese, bool jack)
{
    // Picture buttons on transparent ground: hover rings it in the accent, pressed and
    // checked give it a green glow.
    const bool glow = isPressed(s.state) || isChecked(s.state);
    const QRectF box = QRectF(r).adjusted(2, 2, -2, -2);
    if (glow) {
        QRadialGradient halo(box.center(), std::max(box.width(), box.height()) * 0.6);
        halo.setColorAt(0, QColor(51, 200, 0, 150));
        halo.setColorAt(1, QColor(51, 200, 0, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(halo);
        p.drawRect(QRectF(r));
    }
    // Hover takes precedence over the glow for the ring colour; otherwise the ring is grey.
    QColor ring = isHover(s.state) ? accentOf(s) : glow ? QColor(51, 200, 0) : QColor(0x5A, 0x61, 0x6C);
    if (!jack) {
        // Speaker: a cone filling the box's short side, a faint inner ring at 32% and a small grey
        // cap at 12%.
        const double d = std::min(box.width(), box.height());
        const QPointF c = box.center();
        QRadialGradient cone(c, d / 2);
        cone.setColorAt(0, QColor(0x4A, 0x50, 0x5A));
        cone.setColorAt(0.55, QColor(0x22, 0x26, 0x2C));
        cone.setColorAt(1, QColor(0x10, 0x12, 0x15));
        p.setPen(QPen(ring, 1.5));
        p.setBrush(cone);
        p.drawEllipse(c, d / 2 - 1, d / 2 - 1);
        p.setPen(QPen(QColor(255, 255, 255, 40), 1));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, d * 0.32, d * 0.32);
        p.setBrush(QColor(0x8C, 0x95, 0xA3));
        p.setPen(Qt::NoPen);
        p.drawEllipse(c, d * 0.12, d * 0.12);
    } else {
        const QString label = wordsOf(s, chinese);
        // A label takes a strip under the plate of 28% of the box height, at most 16 pixels; with
        // no label there is no strip.
        const double labelH = label.isEmpty() ? 0 : std::min(16.0, box.height() * 0.28);
        QRectF plate = box.adjusted(0, 0, 0, -labelH);
        p.setPen(QPen(ring, 1.5));
        p.setBrush(QColor(0x20, 0x24, 0x2A));
        p.drawRoundedRect(plate, 5, 5);
        // The socket's gold disc is 62% of the plate's short side, with a dark hole 36% of the
        // disc's width.
        const double d = std::min(plate.width(), plate.height()) * 0.62;
        QRadialGradient metal(plate.center() - QPointF(d * 0.15, d * 0.15), d * 0.7);
        metal.setColorAt(0, QColor(0xF0, 0xD9, 0x8A));
        metal.setColorAt(1, QColor(0x8A, 0x6D, 0x24));
        p.setPen(QPen(QColor(0x0A, 0x0B, 0x0D), 1));
        p.setBrush(metal);
        p.drawEllipse(plate.center(), d / 2, d / 2);
        p.setBrush(QColor(0x0A, 0x0B, 0x0D));
        p.drawEllipse(plate.center(), d * 0.18, d * 0.18);
        if (!label.isEmpty())
            drawWords(p, QRectF(box.left(), plate.bottom() + 1, box.width(), labelH), label,
                      glow ? QColor(51, 200, 0) : QColor::fromRgb(Palette::Text), true);
    }
}

void paintStepField(QPainter &p, const QRect &r, const SkinSpec &s)
{
    // The hot part is named in the English text as "minus", "plus" or "middle"; anything else
    // lights none.
    const QString hot = QString::fromUtf8(s.textEn);
    const QRectF body = QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient g(body.topLeft(), body.bottomLeft());
    g.setColorAt(0, QColor(0x0B, 0x0D, 0x10));
    g.setColorAt(1, QColor(0x15, 0x18, 0x1D));
    p.setPen(QPen(QColor::fromRgb(Palette::Frame), 1));
    p.setBrush(g);
    p.drawRoundedRect(body, 2, 2);
    // Each end takes 1/5.5 of the width: a 110-wide field has 20-pixel ends and a 70-pixel middle.
    const double area = r.width() / 5.5;
    const QRectF minus(body.left(), body.top(), area, body.height());
    const QRectF plus(body.right() - area, body.top(), area, body.height());
    const QColor acc = accentOf(s);
    auto lit = [&](const QRectF &a) {
        QColor fill = acc;
        fill.setAlpha(90);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(a.adjusted(1, 1, -1, -1), 2, 2);
    };
    if (hot == QLatin1String("minus"))
        lit(minus);
    else if (hot == QLatin1String("plus"))
        lit(plus);
    else if (hot == QLatin1String("middle")) {
        p.setPen(QPen(acc, 1));
        p.setBrush(Qt::NoBrush);
        // The middle is outlined rather than filled.
        p.drawRoundedRect(body.adjusted(area, 1, -area, -1), 2, 2);
    }
    // Hairline separators and the two marks.
    p.setPen(QPen(QColor(255, 255, 255, 28), 1));
    p.drawLine(QPointF(minus.right(), body.top() + 3), QPointF(minus.right(), body.bottom() - 3));
    p.drawLine(QPointF(plus.left(), body.top() + 3), QPointF(plus.left(), body.bottom() - 3));
    // A mark's half-length is 22% of the end's short side, kept within 2..5.
    const double h = std::clamp(std::min(area, body.height()) * 0.22, 2.0, 5.0);
    auto mark = [&](const QRectF &a, bool isPlus, bool isHot) {
        p.setPen(QPen(isHot ? QColor(Qt::white) : QColor::fromRgb(Palette::TextDim), 1.6, Qt::SolidLine, Qt::FlatCap));
        const QPointF c = a.center();
        p.drawLine(QPointF(c.x() - h, c.y()), QPointF(c.x() + h, c.y()));
        if (isPlus)
            p.drawLine(QPointF(c.x(), c.y() - h), QPointF(c.x(), c.y() + h));
    };
    mark(minus, false, hot == QLatin1String("minus"));
    mark(plus, true, hot == QLatin1String("plus"));
}

void paintIcon(QPainter &p, const QRect &r, const SkinSpec &s, bool chinese)
{
    // The icon name comes from the English text. Names without a glyph of their own fall to the
    // last branch and draw the spec's words.
    const QString name = QString::fromUtf8(s.textEn);
    const bool hot = isHover(s.state) || isPressed(s.state) || isChecked(s.state);
    QColor ink = hot ? accentOf(s) : QColor::fromRgb(Palette::Text);
    if (isDisabled(s.state))
        ink = QColor::fromRgb(Palette::TextDim);
    const QRectF a = QRectF(r).adjusted(r.width() * 0.22, r.height() * 0.22, -r.width() * 0.22, -r.height() * 0.22);
    // Window buttons have no face. Hover or press fills the whole rectangle, red for close and the
    // accent for minimise, and the glyph turns white.
    if (name == QLatin1String("close") || name == QLatin1String("min")) {
        p.fillRect(r, isHover(s.state) || isPressed(s.state)
                          ? (name == QLatin1String("close") ? QColor(0xC4, 0x2B, 0x1C) : QColor::fromRgb(Palette::Accent))
                          : QColor::fromRgb(Palette::Background));
        p.setPen(QPen(isHover(s.state) || isPressed(s.state) ? QColor(Qt::white) : ink, 1.6, Qt::SolidLine, Qt::RoundCap));
        if (name == QLatin1String("close")) {
            p.drawLine(a.topLeft(), a.bottomRight());
            p.drawLine(a.topRight(), a.bottomLeft());
        } else {
            p.drawLine(QPointF(a.left(), a.bottom() - 1), QPointF(a.right(), a.bottom() - 1));
        }
        return;
    }
    if (name == QLatin1String("logo")) {
        p.fillRect(r, QColor::fromRgb(Palette::Background));
        QRectF box = QRectF(r).adjusted(4, 4, -4, -4);
        // A stylised sine over a level ladder, with the product name under it.
        QPainterPath wave;
        const double mid = box.top() + box.height() * 0.36, amp = box.height() * 0.18;
        for (int i = 0; i <= 64; ++i) {
            const double x = box.left() + box.width() * i / 64.0;
            // One and a half periods over 64 segments; the amplitude falls linearly to a third at
            // the right end (1 - 64/96).
            const double y = mid - amp * std::sin(i / 64.0 * 2 * 3.14159265 * 1.5) * (1 - i / 96.0);
            i == 0 ? wave.moveTo(x, y) : wave.lineTo(x, y);
        }
        p.setPen(QPen(accentOf(s), 2.2, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawPath(wave);
        drawWords(p, QRectF(box.left(), box.top() + box.height() * 0.62, box.width(), box.height() * 0.34),
                  QStringLiteral("ZK-470"), QColor::fromRgb(Palette::Text), true);
        return;
    }
    // All other icons draw on a button face with a fixed radius of 3.
    paintFace(p, r, s, 3);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    if (name == QLatin1String("mute")) {
        QPolygonF spk;
        spk << QPointF(a.left(), a.top() + a.height() * 0.35) << QPointF(a.left() + a.width() * 0.25, a.top() + a.height() * 0.35)
            << QPointF(a.left() + a.width() * 0.5, a.top()) << QPointF(a.left() + a.width() * 0.5, a.bottom())
            << QPointF(a.left() + a.width() * 0.25, a.top() + a.height() * 0.65) << QPointF(a.left(), a.top() + a.height() * 0.65);
        p.drawPolygon(spk);
        // A checked mute shows a cross in the warning colour. Otherwise it shows two arcs of 100
        // degrees, since QPainter takes angles in sixteenths of a degree.
        if (isChecked(s.state)) {
            p.setPen(QPen(QColor::fromRgb(Palette::Warn), 1.6, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(a.left() + a.width() * 0.65, a.top() + a.height() * 0.3), QPointF(a.right(), a.bottom() - a.height() * 0.3));
            p.drawLine(QPointF(a.right(), a.top() + a.height() * 0.3), QPointF(a.left() + a.width() * 0.65, a.bottom() - a.height() * 0.3));
        } else {
            p.drawArc(QRectF(a.left() + a.width() * 0.35, a.top() + a.height() * 0.2, a.width() * 0.4, a.height() * 0.6), -50 * 16, 100 * 16);
            p.drawArc(QRectF(a.left() + a.width() * 0.3, a.top(), a.width() * 0.7, a.height()), -50 * 16, 100 * 16);
        }
    } else if (name == QLatin1String("phase")) {
        p.drawEllipse(a.center(), a.width() * 0.38, a.height() * 0.38);
        p.drawLine(QPointF(a.left() + a.width() * 0.12, a.bottom() - a.height() * 0.12),
                   QPointF(a.right() - a.width() * 0.12, a.top() + a.height() * 0.12));
    } else if (name == QLatin1String("link")) {
        const double w = a.width() * 0.55, h = a.height() * 0.42;
        p.drawRoundedRect(QRectF(a.left(), a.center().y() - h / 2, w, h), h / 2, h / 2);
        p.drawRoundedRect(QRectF(a.right() - w, a.center().y() - h / 2, w, h), h / 2, h / 2);
    } else if (name == QLatin1String("tick")) {
        // The tick is drawn only when checked; unchecked it is a bare face.
        if (isChecked(s.state)) {
            p.drawLine(QPointF(a.left(), a.center().y()), QPointF(a.left() + a.width() * 0.4, a.bottom()));
            p.drawLine(QPointF(a.left() + a.width() * 0.4, a.bottom()), QPointF(a.right(), a.top()));
        }
    } else {
        drawWords(p, QRectF(r), wordsOf(s, chinese), ink, true);
    }
}

}  // namespace

void PaintRecessed(QPainter &p, const QRect &r)
{
    // A dark fill and frame, then a light line along the bottom from one pixel in, so the area
    // reads as sunk.
    p.fillRect(r, QColor(0x16, 0x19, 0x1d));
    p.setPen(QColor::fromRgb(Palette::Frame));
    // The -1 keeps the pen's right and bottom edges inside r.
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.setPen(QColor::fromRgb(Palette::PanelLight));
    p.drawLine(r.bottomLeft() + QPoint(1, 0), r.bottomRight());
}

void PaintCaptionBar(QPainter &p, const QRect &bar)
{
    QLinearGradient g(bar.topLeft(), bar.bottomLeft());
    g.setColorAt(0, QColor::fromRgb(Palette::PanelLight));
    g.setColorAt(1, QColor::fromRgb(Palette::Panel));
    p.fillRect(bar, g);
    // A 3-pixel accent stripe runs down the left edge.
    p.fillRect(QRect(bar.left(), bar.top(), 3, bar.height()), QColor::fromRgb(Palette::Accent));
}

void Paint(QPainter &p, const QRect &r, const SkinSpec &s, bool chinese)
{
    if (r.isEmpty())
        return;
    // Saving and restoring keeps every helper's pen, brush, clip and hints from reaching the
    // caller's painter.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    switch (s.style) {
    case SkinStyle::Panel: paintPanel(p, r, s, chinese); break;
    case SkinStyle::Button: paintButton(p, r, s, chinese); break;
    case SkinStyle::Toggle: paintToggle(p, r, s, chinese); break;
    case SkinStyle::Led:
        p.fillRect(r, QColor::fromRgb(Palette::Background));
        // The LED radius is half the short side less 2, at least 1.5.
        paintLedDot(p, QRectF(r).center(), std::max(1.5, std::min(r.width(), r.height()) / 2.0 - 2), accentOf(s),
                    isChecked(s.state));
        break;
    case SkinStyle::Tab: paintTab(p, r, s, chinese); break;
    case SkinStyle::FaderTrack: paintTrack(p, r, s); break;
    case SkinStyle::FaderThumb: paintThumb(p, r, s); break;
    case SkinStyle::Arrow: paintArrow(p, r, s); break;
    case SkinStyle::Bar: paintBar(p, r, s, chinese); break;
    case SkinStyle::Label: paintLabel(p, r, s, chinese); break;
    case SkinStyle::Icon: paintIcon(p, r, s, chinese); break;
    case SkinStyle::Speaker: paintPicture(p, r, s, chinese, false); break;
    case SkinStyle::Jack: paintPicture(p, r, s, chinese, true); break;
    case SkinStyle::StepField: paintStepField(p, r, s); break;
    }
    p.restore();
}

QPixmap Render(const SkinSpec &spec, QSize size, bool chinese, SkinType type, qreal ratio)
{
    // An empty size falls back to the spec's own; with neither, nothing is rendered.
    if (size.isEmpty())
        size = spec.size;
    if (size.isEmpty())
        return {};
    QPixmap pm = DevicePixmap(size, sane(ratio));
    // Png skins start transparent; every other type starts on the background colour.
    pm.fill(type == SkinType::Png ? QColor(Qt::transparent) : QColor::fromRgb(Palette::Background));
    QPainter p(&pm);
    Paint(p, QRect(QPoint(0, 0), size), spec, chinese);
    return pm;
}

const SkinSpec *Find(SkinType type, int id)
{
    auto &reg = registry();
    // Run-time specs shadow built-in ones of the same type and id.
    if (auto it = reg.specs.find(slot(type, id)); it != reg.specs.end())
        return &it->second;
    return FindBuiltIn(type, id);
}

bool Has(SkinType type, int id)
{
    // Id 0 stands for no skin: Has, NaturalSize, Draw, Get and Blit all give nothing for it.
    if (id == 0)
        return false;
    auto &reg = registry();
    return reg.painters.count(slot(type, id)) != 0 || Find(type, id) != nullptr;
}

QSize NaturalSize(SkinType type, int id)
{
    if (id == 0)
        return {};
    auto &reg = registry();
    if (auto it = reg.painters.find(slot(type, id)); it != reg.painters.end())
        return it->second.size;
    if (const SkinSpec *s = Find(type, id))
        return s->size;
    // Ids with neither a painter nor a spec still get a size, so Get draws them a plain face
    // rather than nothing.
    return UndescribedSize;
}

void Register(SkinType type, int id, const SkinSpec &spec)
{
    auto &reg = registry();
    reg.specs[slot(type, id)] = spec;
    // A spec registered after a painter in the same slot takes over. RegisterPainter does not
    // erase a spec, but painters are looked up first everywhere.
    reg.painters.erase(slot(type, id));
    // Cached pixmaps are keyed without the skin's content, so any registration must drop them all.
    ClearCache();
}

void RegisterPainter(SkinType type, int id, QSize naturalSize, Painter painter)
{
    auto &reg = registry();
    reg.painters[slot(type, id)] = Custom{naturalSize, std::move(painter)};
    ClearCache();
}

void Draw(QPainter &p, const QRect &r, SkinType type, int id, SkinLang lang)
{
    if (id == 0 || r.isEmpty())
        return;
    const bool chinese = wantChinese(lang);
    auto &reg = registry();
    p.save();
    // The clip keeps helpers that draw past r, such as a tab's face, off their neighbours.
    // Intersecting keeps the caller's own clip in force.
    p.setClipRect(r, Qt::IntersectClip);
    if (type == SkinType::Bitmap)
        p.fillRect(r, QColor::fromRgb(Palette::Background));  // what Get() starts from
    if (auto it = reg.painters.find(slot(type, id)); it != reg.painters.end()) {
        it->second.painter(p, r, chinese);
    } else {
        const SkinSpec *s = Find(type, id);
        // Unknown ids get a default SkinSpec, like Get's plain fallback.
        Paint(p, r, s ? *s : SkinSpec{}, chinese);
    }
    p.restore();
}

QPixmap Get(SkinType type, int id, QSize size, SkinLang lang, qreal ratio)
{
    if (id == 0)
        return {};
    if (size.isEmpty())
        size = NaturalSize(type, id);
    if (size.isEmpty())
        return {};
    // The ratio is made sane before the key is built, so ratios that round to the same thousandth
    // share an entry, and the pixmap is drawn at the ratio the key names.
    ratio = sane(ratio);
    const bool chinese = wantChinese(lang);
    auto &reg = registry();
    const Key key{type, id, size.width(), size.height(), chinese, milli(ratio)};
    // A hit also marks the entry as most recently used.
    if (const QPixmap *hit = reg.cache.object(key))
        return *hit;
    QPixmap pm;
    if (auto it = reg.painters.find(slot(type, id)); it != reg.painters.end()) {
        pm = DevicePixmap(size, ratio);
        pm.fill(type == SkinType::Png ? QColor(Qt::transparent) : QColor::fromRgb(Palette::Background));
        QPainter p(&pm);
        it->second.painter(p, QRect(QPoint(0, 0), size), chinese);
    } else if (const SkinSpec *s = Find(type, id)) {
        pm = Render(*s, size, chinese, type, ratio);
    } else {
        SkinSpec plain;  // undescribed: a neutral button face so nothing shows as a hole
        pm = Render(plain, size, chinese, type, ratio);
    }
    // A pixmap above the whole budget is handed out without being kept.
    if (const int cost = costKiB(pm); cost <= reg.cache.maxCost())
        reg.cache.insert(key, new QPixmap(pm), cost);
    return pm;
}

void Blit(QPainter &p, const QRect &r, SkinType type, int id, SkinLang lang)
{
    if (id == 0 || r.isEmpty())
        return;
    // The ratio is the painter's device's, so a widget on a 2x screen gets a pixmap with twice the
    // pixels each way, under its own key.
    DrawDevicePixmap(p, r.topLeft(), Get(type, id, r.size(), lang, DeviceRatio(p)));
}

void Blit(QPainter &p, QPoint at, SkinType type, int id, SkinLang lang)
{
    // Uses the natural size; an id without one gives an empty rectangle, and nothing is drawn.
    Blit(p, QRect(at, NaturalSize(type, id)), type, id, lang);
}

void ClearCache() { registry().cache.clear(); }

namespace {
double relativeLuminance(QColor c)
{
    // Channels are made linear (values up to 0.03928 divided by 12.92, the rest by a 2.4 power
    // curve) and weighted with green heaviest: white gives 1, black 0.
    auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
}
}  // namespace

double Contrast(QColor a, QColor b)
{
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    // Symmetric in its arguments and ranging from 1 to 21: black against white is 1.05/0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableBackdrop(QColor text)
{
    // The console's own grounds first, then its light plate; pure black or white as the last word.
    const QColor candidates[] = {QColor::fromRgb(Palette::Panel), QColor::fromRgb(Palette::Frame),
                                 QColor(0xD5, 0xDB, 0xE3), QColor(Qt::white)};
    // The first candidate that reaches MinTextContrast wins, so the console's darker grounds are
    // tried before the light ones.
    for (const QColor &c : candidates)
        if (Contrast(text, c) >= MinTextContrast)
            return c;
    // If none reaches it, whichever of black or white contrasts more is returned.
    return Contrast(text, Qt::black) > Contrast(text, Qt::white) ? QColor(Qt::black) : QColor(Qt::white);
}

// Costs are whole KiB, rounded down with a minimum of 1, so the byte count is an estimate.
qint64 CachedBytes() { return qint64(registry().cache.totalCost()) * 1024; }

qint64 CacheBudgetBytes() { return qint64(kCacheBudgetKiB) * 1024; }

}  // namespace Skins
