/*
 * Builds a two-field form for the operator's name and shop ID, backed by the store. User edits go
 * to the store's setters. The store's change signals write the text back when it differs and save
 * the store, so every change, whether typed here or made elsewhere, is saved at once.
 */
#include "OperatorView.h"

#include "results/Environment.h"
#include "results/ResultStore.h"
#include "ui/FormControls.h"
#include "ui/InsetGroupedList.h"
#include "ui/Label.h"
#include "ui/ListSection.h"

namespace velk {

namespace {

// Shows the store's text in `field` without disturbing the operator's typing.
void showText(TextField* field, const QString& text) {
    // `QLineEdit::setText` moves the caret to the end, so it is called only when the text really
    // differs. The echo of the operator's own keystroke therefore leaves the caret where it is.
    if (field->text() != text)
        field->setText(text);
}

} // namespace

OperatorView::OperatorView(const Environment& env, QWidget* parent)
    : Page(parent)
    , m_store(env.store)
    , m_name(new TextField(QStringLiteral("Your name (who is testing)")))
    , m_shop(new TextField(QStringLiteral("Shop ID / branch code"))) {
    setTitle(QStringLiteral("Operator"));
    auto* list = new InsetGroupedList;
    ListSection* section = list->addSection(QStringLiteral("Operator and shop"));
    section->addRow(m_name);
    section->addRow(m_shop);
    list->addSection()->addRow(
        new Label(QStringLiteral("Saved with every result of this phone and printed on the report."),
                  TextStyle::footnote, SystemColor::secondaryLabel));
    setContent(list);

    m_name->setText(m_store.operatorName());
    m_shop->setText(m_store.shopId());
    // `textEdited`, unlike `textChanged`, is not emitted by `setText`, so writing the store's text
    // back does not call the setter again.
    connect(m_name, &QLineEdit::textEdited, &m_store, &ResultStore::setOperatorName);
    connect(m_shop, &QLineEdit::textEdited, &m_store, &ResultStore::setShopId);
    // Every change of either text is saved at once.
    connect(&m_store, &ResultStore::operatorNameChanged, this, [this] {
        showText(m_name, m_store.operatorName());
        // Saving happens on the store's signal, not on the edit, so changes made elsewhere are
        // saved too.
        m_store.save();
    });
    connect(&m_store, &ResultStore::shopIdChanged, this, [this] {
        showText(m_shop, m_store.shopId());
        m_store.save();
    });
}

} // namespace velk
