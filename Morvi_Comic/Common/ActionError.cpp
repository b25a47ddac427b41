/*
 * Holds one error and runs the callback when it changes or is reworded by a language change.
 */
#include "Morvi_Comic/Common/ActionError.h"

namespace morvi {

ActionError::ActionError(QObject* owner, std::function<void()> changed)
    : m_changed(std::move(changed))
{
    m_language = QObject::connect(LanguageChangeNotifier::instance(), &LanguageChangeNotifier::languageChanged, owner,
        [this] {
            if (isSet())
                m_changed();
        });
}

ActionError::~ActionError()
{
    // The lambda captures this, so it must not outlive this object, whatever the owner's lifetime.
    QObject::disconnect(m_language);
}

void ActionError::set(ErrorText error)
{
    if (error == m_error)
        return;
    m_error = std::move(error);
    m_changed();
}

} // namespace morvi
