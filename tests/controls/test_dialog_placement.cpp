// Where boxes and dialogs stand and whose they are: centred on the window they belong to and kept
// on the screen, at every showing; a place their code chose stays; a box belongs to the modal
// dialog that is up, else to the main window. Headless: the screen is 800 x 800, and a dialog's
// frame is 2 pixels wide.

#include "controls/DialogPlacement.h"

#include "controls/DisplayDlg.h"
#include "controls/MessageBox.h"
#include "tests/platform/qt/QtTestApp.h"

#include <QDialog>
#include <QScreen>
#include <QWindow>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Whether two rectangles share their centre, within a pixel.
bool SameCentre(const QRect &a, const QRect &b)
{
    const QPointF d = QRectF(a).center() - QRectF(b).center();
    return std::abs(d.x()) <= 1 && std::abs(d.y()) <= 1;
}

class DialogPlacement : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallDialogPlacement();
        screen = QGuiApplication::primaryScreen()->availableGeometry();
        ASSERT_EQ(screen, QRect(0, 0, 800, 800));
        // Frameless, as the program's main window.
        owner.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        owner.setGeometry(200, 250, 400, 300);
        owner.show();
        SetMainOwner(&owner);
    }
    void TearDown() override { SetMainOwner(nullptr); }

    std::unique_ptr<QDialog> Dialog(QSize size, QWidget *parent)
    {
        auto d = std::make_unique<QDialog>(parent);
        d->setFixedSize(size);
        return d;
    }

    QApplication &app = QtTestApp();
    QRect screen;
    QWidget owner;
};

// Its frame centred on the owner's frame, moved onto the screen where it would stand out of it,
// with its top left corner on the screen when it is larger than the screen.
TEST_F(DialogPlacement, ADialogStandsCentredOnItsOwnerAndOnTheScreen)
{
    enum Where { Centred, BottomRight, TopLeft };
    const struct {
        const char *name;
        QRect owner;
        QSize size;
        Where where;
    } rows[] = {
        {"inside", {200, 250, 400, 300}, {200, 100}, Centred},
        {"odd sizes", {201, 250, 401, 301}, {200, 100}, Centred},
        {"owner past the bottom right", {600, 650, 400, 300}, {200, 100}, BottomRight},
        {"owner past the top left", {-300, -250, 400, 300}, {200, 100}, TopLeft},
        {"larger than the screen", {200, 250, 400, 300}, {1000, 900}, TopLeft},
    };
    for (const auto &row : rows) {
        owner.setGeometry(row.owner);
        auto dialog = Dialog(row.size, &owner);
        dialog->show();
        const QRect frame = dialog->frameGeometry();
        ASSERT_GT(frame.width(), row.size.width()) << "a frame around the dialog";
        switch (row.where) {
        case Centred: EXPECT_TRUE(SameCentre(frame, owner.frameGeometry())) << row.name; break;
        case BottomRight: EXPECT_EQ(frame.bottomRight(), screen.bottomRight()) << row.name; break;
        case TopLeft: EXPECT_EQ(frame.topLeft(), screen.topLeft()) << row.name; break;
        }
        EXPECT_EQ(dialog->windowHandle()->transientParent(), owner.windowHandle()) << row.name;
    }
}

// Each showing centres it on where its owner is now, also one made earlier and hidden; a dialog
// whose code placed it keeps that place.
TEST_F(DialogPlacement, EveryShowingCentresAgainUnlessItsCodePlacedIt)
{
    auto dialog = Dialog({200, 100}, &owner);
    dialog->show();
    EXPECT_TRUE(SameCentre(dialog->frameGeometry(), owner.frameGeometry()));
    dialog->hide();
    owner.move(100, 50);
    dialog->show();
    EXPECT_TRUE(SameCentre(dialog->frameGeometry(), owner.frameGeometry()));

    auto placed = Dialog({200, 100}, &owner);
    placed->move(10, 20);
    placed->show();
    EXPECT_EQ(placed->pos(), QPoint(10, 20));
}

// A dialog of a dialog stands on that dialog; one with no owner in the middle of the screen.
TEST_F(DialogPlacement, ADialogOfADialogStandsOnItAndOneWithoutOwnerOnTheScreen)
{
    auto outer = Dialog({300, 200}, &owner);
    outer->show();
    outer->move(20, 30);
    auto inner = Dialog({100, 50}, outer.get());
    inner->show();
    EXPECT_TRUE(SameCentre(inner->frameGeometry(), outer->frameGeometry()));
    EXPECT_EQ(inner->windowHandle()->transientParent(), outer->windowHandle());

    auto alone = Dialog({200, 100}, nullptr);
    alone->show();
    EXPECT_TRUE(SameCentre(alone->frameGeometry(), screen));
}

// A box belongs to the modal dialog that is up, else to the main window; the transfer popup, which
// places itself, stands centred on its owner's window as well.
TEST_F(DialogPlacement, ABoxBelongsToTheModalDialogUpElseToTheMainWindow)
{
    QWidget inner(&owner);  // the main view inside the main window
    SetMainOwner(&inner);
    {
        CMessageBox box("text", MB_OK, "caption", 0);
        EXPECT_EQ(box.parentWidget(), &owner);
        box.show();
        EXPECT_EQ(box.windowHandle()->transientParent(), owner.windowHandle());
        EXPECT_TRUE(SameCentre(box.frameGeometry(), owner.frameGeometry()));
    }
    auto modal = Dialog({300, 200}, &owner);
    modal->setModal(true);
    modal->show();
    {
        CMessageBox box("text", MB_OK, "caption", 0);
        EXPECT_EQ(box.parentWidget(), modal.get());
    }
    modal->hide();

    CDisplayDlg popup(&inner);
    popup.Show(0);
    EXPECT_EQ(popup.windowHandle()->transientParent(), owner.windowHandle());
    EXPECT_TRUE(SameCentre(popup.frameGeometry(), owner.frameGeometry()));
    popup.Hide();
    owner.move(100, 100);
    popup.Show(0);
    EXPECT_TRUE(SameCentre(popup.frameGeometry(), owner.frameGeometry()));
    popup.Hide();
}

}  // namespace
