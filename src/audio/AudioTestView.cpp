#include "AudioTestView.h"

#include "ui/InsetGroupedList.h"

namespace velk {

AudioTestView::AudioTestView(const Environment& env, QWidget* parent)
    : Page(parent)
    , m_env(env) {
    setTitle(QStringLiteral("Audio"));
    setContent(new InsetGroupedList);
}

} // namespace velk
