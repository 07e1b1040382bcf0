// Draws the program's icon at the icon theme's sizes when the program is built, for the desktop:
//   zk470-icons <folder> <size>...
// writes <folder>/<size>x<size>/apps/zk470.png for each size, from the same drawing the program
// shows as its window icon. It needs no display.
#include "res/ProgramIcon.h"

#include <QDir>
#include <QImageWriter>
#include <QString>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <folder> <size>...\n", argv[0]);
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    for (int i = 2; i < argc; ++i) {
        char *end = nullptr;
        const long size = std::strtol(argv[i], &end, 10);
        if (end == argv[i] || *end != '\0' || size < 1 || size > 1024) {
            std::fprintf(stderr, "%s: not an icon size: %s\n", argv[0], argv[i]);
            return 2;
        }
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(root).arg(size);
        const QString path = folder + QStringLiteral("/zk470.png");
        QImageWriter writer(path, "png");
        if (!QDir().mkpath(folder) || !writer.write(ProgramIconImage(int(size)))) {
            std::fprintf(stderr, "%s: %s not written: %s\n", argv[0], qPrintable(path), qPrintable(writer.errorString()));
            return 1;
        }
    }
    return 0;
}
