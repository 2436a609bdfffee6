#pragma once

#include <QString>

namespace vocara {

// What the View menu turns on and off, kept between runs beside the settings file (which holds
// only the settings other tools read too): vocara-view.ini in the user folder.
class ViewPrefs
{
public:
    explicit ViewPrefs(QString file);
    static ViewPrefs forUserFolder();

    bool nodeNames() const;
    void setNodeNames(bool on);
    bool findingMarks() const;
    void setFindingMarks(bool on);

private:
    QString m_file;
};

} // namespace vocara
