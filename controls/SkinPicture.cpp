/*
 * Fills the whole widget with the skin picture on every paint.
 */
#include "controls/SkinPicture.h"

#include <QPainter>

void CSkinPicture::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    Skins::Blit(p, rect(), m_type, m_id);
}
