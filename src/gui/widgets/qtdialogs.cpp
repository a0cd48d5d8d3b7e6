#include "widgets/qtdialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace kmenak {

namespace {

QString shown(const QString& text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return t;
}

} // namespace

void QtDialogs::message(const QString& text)
{
    QMessageBox box(QMessageBox::Information, QApplication::applicationDisplayName(), shown(text),
                    QMessageBox::Ok, parent_);
    box.exec();
}

bool QtDialogs::question(const QString& text)
{
    QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(), shown(text),
                    QMessageBox::NoButton, parent_);
    QPushButton* no = box.addButton(QStringLiteral("Ne"), QMessageBox::NoRole);
    QPushButton* yes = box.addButton(QStringLiteral("Ano"), QMessageBox::YesRole);
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

} // namespace kmenak
