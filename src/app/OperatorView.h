#pragma once

#include "ui/Page.h"

namespace velk {

class ResultStore;
class TextField;
struct Environment;

// The form of who is testing the phone and for which shop. Both texts live in the store, exactly
// as typed, and every change saves the store at once.
//     stack->push(new OperatorView(env));
class OperatorView : public Page {
    Q_OBJECT

public:
    explicit OperatorView(const Environment& env, QWidget* parent = nullptr);

    TextField* nameField() const { return m_name; }
    TextField* shopField() const { return m_shop; }

private:
    ResultStore& m_store;
    TextField* m_name;
    TextField* m_shop;
};

} // namespace velk
