#pragma once

#include "document/flow_find.h"

#include <QTimer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace vocara {

class CVocaraView;
class DocumentAdapter;

// The find bar over the canvas: the nodes whose name or property values hold the text, walked
// in grid order with Enter and Shift+Enter, each selected and scrolled into view; Esc closes.
class FindBar : public QWidget
{
    Q_OBJECT

public:
    FindBar(DocumentAdapter &adapter, CVocaraView &view, QWidget *parent = nullptr);

    // Shows the bar with its text selected, ready for typing.
    void open();
    void close();
    // The next (step 1) or previous (-1) match, from the one last shown.
    void step(int direction);

    QLineEdit *textField() const { return m_text; }
    QCheckBox *wholeWordBox() const { return m_wholeWord; }
    QComboBox *kindBox() const { return m_kind; }
    // "n of m", or that nothing matches.
    QString countText() const;
    const std::vector<NodeId> &matches();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void search();
    void fillKinds();
    void showCount();
    void placeOverParent();

    DocumentAdapter &m_adapter;
    CVocaraView &m_view;
    QLineEdit *m_text;
    QCheckBox *m_wholeWord;
    QComboBox *m_kind;
    QLabel *m_count;
    QTimer m_typing; // a search after a pause in typing, not at every key
    std::vector<NodeId> m_matches;
    int m_current = -1;
    bool m_stale = true;
};

} // namespace vocara
