#include "controls/FileDialogEx.h"

#include "controls/DialogPlacement.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QListView>
#include <QLocale>
#include <QMimeDatabase>
#include <QPointer>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <bitset>

namespace {

// Icons by kind and types by name: nothing here opens a file. Listings ask it from the
// interface thread and from the dialog's listing thread; it keeps no state.
class CNameOnlyIconProvider final : public QFileIconProvider {
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo &info) const override
    {
        if (info.isRoot())
            return icon(Drive);
        return icon(info.isDir() ? Folder : File);
    }
    QString type(const QFileInfo &info) const override
    {
        // Qt's translations carry these words under the file dialog's name, not the provider's.
        if (info.isRoot())
            return QCoreApplication::translate("QFileDialog", "Drive");
        if (info.isDir())
            return QCoreApplication::translate("QFileDialog", "Folder", "All other platforms");
        if (!info.isFile())
            return QFileIconProvider::type(info);  // links and the like: no file is read
        const QMimeType mime = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension);
        return mime.comment().isEmpty() ? mime.name() : mime.comment();
    }
};

// The listing's size and date columns in the interface's language. Qt's file model writes them
// in the locale the system had when the program started; the default locale follows the
// interface (ApplyQtTranslations), as the type texts of the MIME database do.
class CInterfaceLanguageColumns final : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    enum Column { Size = 1, Modified = 3 };
    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (role == Qt::DisplayRole && files) {
            const QModelIndex source = mapToSource(index);
            if (index.column() == Modified)
                return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
            if (index.column() == Size && !files->isDir(source))  // a folder shows no size
                return QLocale().formattedDataSize(files->size(source));
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// The detail view's columns as wide as what they show: the size, type and date columns fit their
// texts and their headers' whenever the listing changes (another folder, files that come or go,
// details that arrive from the listing's thread), and the name column takes the room left in the
// view, at least its header's width. Qt's own widths are fixed guesses ("10/29/81 02:02PM" for the
// date) that cut a longer date short. A column whose edge the user drags keeps the user's width.
class CFittedColumns final : public QObject {
public:
    enum Column { Name = 0, Size = 1, Modified = 3, Count = 4 };
    static constexpr QLatin1StringView kName{"fittedColumns"};

    CFittedColumns(QFileDialog &dialog, QTreeView &view, QFileSystemModel &files) : QObject(&view), m_view(&view)
    {
        setObjectName(kName);
        m_fit.setSingleShot(true);
        connect(&m_fit, &QTimer::timeout, this, [this] { fit(); });
        const auto later = [this] { m_fit.start(0); };
        connect(&files, &QFileSystemModel::directoryLoaded, this, later);
        connect(&files, &QAbstractItemModel::rowsInserted, this, later);
        connect(&files, &QAbstractItemModel::rowsRemoved, this, later);
        connect(&files, &QAbstractItemModel::dataChanged, this, later);
        connect(&files, &QAbstractItemModel::layoutChanged, this, later);
        connect(&files, &QAbstractItemModel::modelReset, this, later);
        connect(&dialog, &QFileDialog::directoryEntered, this, later);
        // A width the user sets stays; the name column then takes the room that is left.
        connect(view.header(), &QHeaderView::sectionResized, this, [this, later](int section) {
            if (m_fitting || section < 0 || section >= Count)
                return;
            m_userSet.set(size_t(section));
            later();
        });
        view.viewport()->installEventFilter(this);
        later();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::Resize && m_view && watched == m_view->viewport())
            m_fit.start(0);
        return QObject::eventFilter(watched, e);
    }

private:
    void fit()
    {
        if (!m_view || m_view->model() == nullptr || m_view->model()->columnCount(m_view->rootIndex()) < Count)
            return;
        QHeaderView *header = m_view->header();
        m_fitting = true;
        int others = 0;
        for (int column = Size; column <= Modified; ++column) {
            if (!m_userSet.test(size_t(column)))
                m_view->resizeColumnToContents(column);
            others += header->isSectionHidden(column) ? 0 : header->sectionSize(column);
        }
        if (!m_userSet.test(Name))
            header->resizeSection(Name, std::max(header->sectionSizeHint(Name), m_view->viewport()->width() - others));
        m_fitting = false;
    }

    QPointer<QTreeView> m_view;
    QTimer m_fit;
    bool m_fitting = false;
    std::bitset<Count> m_userSet;
};

// The sidebar of places (the computer, the home folder, folders the user drops there) at least as
// wide as its entries. Qt sizes it for its first entry and keeps the width one dialog had for the
// next (in the settings every Qt program of the user shares), which cut a longer home folder's
// name short, and "Computer" to "Com…" after a dialog in Chinese. It is widened when the dialog
// shows and whenever its entries change, taking the room from the listing, up to half the room
// the two share; a width the user drags it to stays until the entries change.
class CFittedSidebar final : public QObject {
public:
    static constexpr QLatin1StringView kName{"fittedSidebar"};

    CFittedSidebar(QFileDialog &dialog, QListView &sidebar, QSplitter &splitter)
        : QObject(&sidebar), m_sidebar(&sidebar), m_splitter(&splitter)
    {
        setObjectName(kName);
        m_fit.setSingleShot(true);
        connect(&m_fit, &QTimer::timeout, this, [this] { fit(); });
        if (QAbstractItemModel *entries = sidebar.model()) {
            const auto later = [this] { m_fit.start(0); };
            connect(entries, &QAbstractItemModel::rowsInserted, this, later);
            connect(entries, &QAbstractItemModel::rowsRemoved, this, later);
            connect(entries, &QAbstractItemModel::dataChanged, this, later);
            connect(entries, &QAbstractItemModel::modelReset, this, later);
        }
        dialog.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        // The dialog is laid out by now: the splitter has its sizes.
        if (e->type() == QEvent::Show)
            fit();
        return QObject::eventFilter(watched, e);
    }

private:
    void fit()
    {
        if (!m_sidebar || !m_splitter || !m_sidebar->model() || m_sidebar->isHidden())
            return;
        const int at = m_splitter->indexOf(m_sidebar);
        QList<int> sizes = m_splitter->sizes();
        if (at < 0 || sizes.size() < 2)
            return;
        const int entries = m_sidebar->sizeHintForColumn(0);
        if (entries <= 0)
            return;
        const QScrollBar *bar = m_sidebar->verticalScrollBar();
        const int need = entries + 2 * (m_sidebar->frameWidth() + m_sidebar->spacing()) +
                         (bar && bar->isVisible() ? bar->width() : 0);
        int total = 0;
        for (int size : sizes)
            total += size;
        const int want = std::min(need, total / 2);
        if (sizes[at] >= want)
            return;
        // The room comes from the widest of the others, the listing.
        int from = at == 0 ? 1 : 0;
        for (int i = 0; i < int(sizes.size()); ++i)
            if (i != at && sizes[i] > sizes[from])
                from = i;
        sizes[from] -= want - sizes[at];
        sizes[at] = want;
        m_splitter->setSizes(sizes);
    }

    QPointer<QListView> m_sidebar;
    QPointer<QSplitter> m_splitter;
    QTimer m_fit;
};

// One provider for every dialog and model, never destroyed: a dialog may outlive any owner we chose.
QFileIconProvider *NameOnlyIconProvider()
{
    static auto *const provider = new CNameOnlyIconProvider;
    return provider;
}

}  // namespace

void KeepFileDialogOffContents(QFileDialog &dialog)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);  // a desktop dialog has no provider
    dialog.setIconProvider(NameOnlyIconProvider());
    if (!dialog.proxyModel())
        dialog.setProxyModel(new CInterfaceLanguageColumns(&dialog));  // the dialog owns it
    // Qt's detail view and file model, found by their names and kinds; a Qt without them keeps
    // its own widths.
    auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    auto *files = dialog.findChild<QFileSystemModel *>();
    if (view && files && !view->findChild<QObject *>(CFittedColumns::kName, Qt::FindDirectChildrenOnly))
        new CFittedColumns(dialog, *view, *files);  // the view owns it
    auto *sidebar = dialog.findChild<QListView *>(QStringLiteral("sidebar"));
    auto *splitter = sidebar ? qobject_cast<QSplitter *>(sidebar->parentWidget()) : nullptr;
    if (splitter && !sidebar->findChild<QObject *>(CFittedSidebar::kName, Qt::FindDirectChildrenOnly))
        new CFittedSidebar(dialog, *sidebar, *splitter);  // the sidebar owns it
}

void KeepFileModelOffContents(QFileSystemModel &model)
{
    model.setIconProvider(NameOnlyIconProvider());
}

CFileDialogEx::CFileDialogEx() = default;

CFileDialogEx::CFileDialogEx(bool openDialog, const QString &defExt, const QString &fileName, unsigned flags,
                             const QString &filter, QWidget *parent)
    : m_bOpen(openDialog), m_strDefExt(defExt), m_strFilter(filter), m_nFlags(flags | OFN_EXPLORER), m_pParent(parent)
{
    if (!fileName.isEmpty())
        m_strFile = fileName.toStdString();
}

CFileDialogEx::~CFileDialogEx() = default;

QStringList CFileDialogEx::ToNameFilters(const QString &filter)
{
    QStringList out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty() && parts[i + 1].isEmpty())
            break;
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
    }
    return out;
}

void CFileDialogEx::SetResult(const QStringList &paths)
{
    m_strFile.clear();
    m_strFileTitle.clear();
    if (paths.isEmpty())
        return;
    if (paths.size() == 1 || !(m_nFlags & OFN_ALLOWMULTISELECT)) {
        m_strFile = paths.first().toStdString();
        m_strFileTitle = QFileInfo(paths.first()).fileName();
        return;
    }
    const QString folder = QFileInfo(paths.first()).absolutePath();
    m_strFile = folder.toStdString();
    for (const QString &p : paths) {
        m_strFile.push_back('\0');
        m_strFile += QFileInfo(p).fileName().toStdString();
    }
    m_strFile.push_back('\0');
    m_strFileTitle = QFileInfo(paths.first()).fileName();
}

void CFileDialogEx::SetRawBuffer(const std::string &buffer, unsigned flags)
{
    m_strFile = buffer;
    m_nFlags = flags;
}

int CFileDialogEx::DoModal()
{
    QFileDialog dlg(m_pParent ? m_pParent : DialogOwner());
    KeepFileDialogOffContents(dlg);
    dlg.setAcceptMode(m_bOpen ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    if (m_bOpen)
        dlg.setFileMode((m_nFlags & OFN_ALLOWMULTISELECT) ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    else
        dlg.setFileMode(QFileDialog::AnyFile);
    if (!(m_nFlags & OFN_OVERWRITEPROMPT))
        dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    const QStringList filters = ToNameFilters(m_strFilter);
    if (!filters.isEmpty())
        dlg.setNameFilters(filters);
    if (!m_strDefExt.isEmpty())
        dlg.setDefaultSuffix(m_strDefExt.startsWith(QLatin1Char('.')) ? m_strDefExt.mid(1) : m_strDefExt);
    if (!m_strFile.empty())
        dlg.selectFile(QString::fromStdString(m_strFile));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return 2;  // IDCANCEL
    SetResult(dlg.selectedFiles());
    return 1;  // IDOK
}

QString CFileDialogEx::GetPathName() const
{
    // Up to the first NUL: the path of a single file, or the folder of several.
    return QString::fromStdString(std::string(m_strFile.c_str()));
}

QString CFileDialogEx::GetFileBaseName() const { return QFileInfo(GetPathName()).completeBaseName(); }

QString CFileDialogEx::GetFileExt() const
{
    const QString suffix = QFileInfo(GetPathName()).suffix();
    return suffix.isEmpty() ? QString() : QStringLiteral(".") + suffix;
}

QString CFileDialogEx::GetFileDir() const
{
    const QString path = GetPathName();
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash + 1);
}

QString CFileDialogEx::GetNextPathName(POSITION &pos) const
{
    if (pos < 0 || size_t(pos) >= m_strFile.size()) {
        pos = kNullPos;
        return QString();
    }
    const bool explorer = (m_nFlags & OFN_EXPLORER) != 0;
    const char sep = explorer ? '\0' : ' ';
    const std::string &buf = m_strFile;
    std::string path(buf.c_str());  // the buffer up to its first NUL
    if (pos == 0) {
        if (!(m_nFlags & OFN_ALLOWMULTISELECT)) {
            pos = kNullPos;
            return QString::fromStdString(path);
        }
        const size_t first = buf.find(sep);
        if (first == std::string::npos || first + 1 >= buf.size() || buf[first + 1] == '\0') {
            pos = kNullPos;
            return QString::fromStdString(path);
        }
        pos = POSITION(first + 1);
    }
    const std::string folder = explorer ? path : path.substr(0, path.find(sep));
    size_t end = buf.find(sep, size_t(pos));
    if (end == std::string::npos)
        end = buf.size();
    std::string name = buf.substr(size_t(pos), end - size_t(pos));
    if (!explorer && name.find('\0') != std::string::npos)
        name.resize(name.find('\0'));
    if (end >= buf.size() || (!explorer && buf[end] == '\0')) {
        pos = kNullPos;
    } else {
        pos = POSITION(end + 1);
        if (size_t(pos) >= buf.size() || buf[size_t(pos)] == '\0')
            pos = kNullPos;
    }
    const bool endsInSeparator = !folder.empty() && (folder.back() == '/' || folder.back() == '\\');
    return QString::fromStdString(endsInSeparator ? folder + name : folder + "/" + name);
}

int CFileDialogEx::SelectFolder(const QString &title, const QString &startFolder, unsigned, QWidget *parent)
{
    QFileDialog dlg(parent ? parent : m_pParent ? m_pParent : DialogOwner(), title, startFolder);
    KeepFileDialogOffContents(dlg);
    dlg.setOption(QFileDialog::ShowDirsOnly, true);
    dlg.setFileMode(QFileDialog::Directory);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty() || dlg.selectedFiles().first().isEmpty())
        return 2;
    m_strFolder = dlg.selectedFiles().first();
    return 1;
}
