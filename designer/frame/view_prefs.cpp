#include "designer/frame/view_prefs.h"

#include "platform/folders.h"

#include <QSettings>

namespace vocara {

namespace {

const QString NodeNamesKey = QStringLiteral("view/nodeNames");
const QString FindingMarksKey = QStringLiteral("view/findingMarks");

} // namespace

ViewPrefs::ViewPrefs(QString file)
    : m_file(std::move(file))
{}

ViewPrefs ViewPrefs::forUserFolder()
{
    return ViewPrefs(QString::fromStdString((userFolder() / "vocara-view.ini").string()));
}

bool ViewPrefs::nodeNames() const
{
    return QSettings(m_file, QSettings::IniFormat).value(NodeNamesKey, true).toBool();
}

void ViewPrefs::setNodeNames(bool on)
{
    QSettings(m_file, QSettings::IniFormat).setValue(NodeNamesKey, on);
}

bool ViewPrefs::findingMarks() const
{
    return QSettings(m_file, QSettings::IniFormat).value(FindingMarksKey, false).toBool();
}

void ViewPrefs::setFindingMarks(bool on)
{
    QSettings(m_file, QSettings::IniFormat).setValue(FindingMarksKey, on);
}

} // namespace vocara
