#pragma once
// The service notice: a modal window of the notice's size with the notice's
// page. The page opens in the user's browser from its button, since no web
// view is built into the program.
#include <QString>

class QWidget;

void ShowNoticeWindow(QWidget* parent, const QString& url, int width, int height);
