#pragma once
// A picture of the skin library shown at its widget's size: drawn at paint time at the ratio of
// the screen it is on, as the skinned controls draw theirs.

#include "res/Skins.h"

#include <QWidget>

class CSkinPicture : public QWidget {
public:
    CSkinPicture(QWidget *parent, SkinType type, int id) : QWidget(parent), m_type(type), m_id(id)
    {
        resize(Skins::NaturalSize(type, id));
    }
    int Id() const { return m_id; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    SkinType m_type;
    int m_id;
};
