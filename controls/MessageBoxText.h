#pragma once
// How a message box lays out its text: lines no wider than the box's text width, broken where
// the text may break (between words, and between Chinese characters as Chinese is written),
// never inside a run of Latin letters, digits and signs: a version name ("PPZ4_WV2.01",
// "MPZ4-WV1.01"), a number, an address or a file name stays on one line. Only a run wider than a
// whole line is broken inside: after its last '/' that fits (a path), else after the last
// character that fits. A line feed in the text starts a new line.

#include <QString>
#include <QStringList>

class QFontMetrics;

QStringList LayOutMessageLines(const QString &text, const QFontMetrics &metrics, int width);

// Whether a line may end between these two characters without cutting a run of Latin letters,
// digits and signs (a space or a Chinese character on either side).
bool IsBetweenWords(char32_t before, char32_t after);
