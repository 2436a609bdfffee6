// The flow's variables, dialplan settings and attached files: what the bars and dialogs edit
// besides the nodes.
#include "document/vocara_doc.h"

#include <tinyxml2.h>

namespace vocara {

void CVocaraDoc::addOrUpdateVariable(std::string_view name, std::string_view defaultValue,
                                     std::string_view description)
{
    m_variables.addOrUpdate(name, defaultValue, description);
    markModified();
    notify([](DocumentObserver &o) { o.variablesChanged(); });
}

void CVocaraDoc::setVariables(VariableList variables)
{
    m_variables = std::move(variables);
    markModified();
    notify([](DocumentObserver &o) { o.variablesChanged(); });
}

bool CVocaraDoc::removeVariable(std::string_view name)
{
    if (!m_variables.remove(name))
        return false;
    markModified();
    notify([](DocumentObserver &o) { o.variablesChanged(); });
    return true;
}

void CVocaraDoc::setDialplanSettings(const DialplanSettings &settings)
{
    if (m_dialplanSettings == settings)
        return;
    m_dialplanSettings = settings;
    markModified();
    notify([](DocumentObserver &o) { o.settingsChanged(); });
}

void CVocaraDoc::setAttachedFiles(std::vector<std::string> files)
{
    if (m_attachedFiles == files)
        return;
    m_attachedFiles = std::move(files);
    markModified();
    notify([](DocumentObserver &o) { o.settingsChanged(); });
}

void CVocaraDoc::setLeadingComment(std::string_view marker, std::string_view text)
{
    // Between the declaration and the root element, where no reader looks for nodes.
    tinyxml2::XMLElement *root = m_image->RootElement();
    tinyxml2::XMLNode *after = nullptr;
    for (tinyxml2::XMLNode *node = m_image->FirstChild(); node && node != root;) {
        tinyxml2::XMLNode *next = node->NextSibling();
        const tinyxml2::XMLComment *comment = node->ToComment();
        if (comment && std::string_view(comment->Value()).starts_with(marker))
            m_image->DeleteChild(node);
        else if (node->ToDeclaration())
            after = node;
        node = next;
    }
    if (!text.empty()) {
        // A comment may not hold "--".
        std::string value;
        for (const char c : text) {
            if (c == '-' && !value.empty() && value.back() == '-')
                value += ' ';
            value += c;
        }
        if (!value.empty() && value.back() == '-')
            value += ' ';
        tinyxml2::XMLComment *comment = m_image->NewComment(value.c_str());
        if (after)
            m_image->InsertAfterChild(after, comment);
        else
            m_image->InsertFirstChild(comment);
    }
    markModified();
}

std::string CVocaraDoc::leadingComment(std::string_view marker) const
{
    const tinyxml2::XMLElement *root = m_image->RootElement();
    for (const tinyxml2::XMLNode *node = m_image->FirstChild(); node && node != root;
         node = node->NextSibling()) {
        const tinyxml2::XMLComment *comment = node->ToComment();
        if (comment && std::string_view(comment->Value()).starts_with(marker))
            return comment->Value();
    }
    return {};
}

} // namespace vocara
