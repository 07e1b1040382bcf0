#pragma once
// An Xvfb of one screen of its own ("1920x1080"), on the display it chooses, reached by its local
// socket only. It keeps what was set on it (monitors) when its last client leaves. Display() is
// empty where Xvfb is not installed or did not start.

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

class XvfbServer {
public:
    explicit XvfbServer(const QString &screen)
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            return;
        m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                                QStringLiteral("0"), screen + QStringLiteral("x24"),
                                                QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
        if (!m_server.waitForStarted(5000))
            return;
        QByteArray number;
        while (!number.endsWith('\n') && m_server.waitForReadyRead(10000))
            number += m_server.readAllStandardOutput();
        if (!number.trimmed().isEmpty())
            m_display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    }
    ~XvfbServer()
    {
        m_server.terminate();
        m_server.waitForFinished(5000);
    }
    XvfbServer(const XvfbServer &) = delete;
    XvfbServer &operator=(const XvfbServer &) = delete;
    const QString &Display() const { return m_display; }

private:
    QProcess m_server;
    QString m_display;
};
