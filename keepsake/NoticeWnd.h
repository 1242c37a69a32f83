#pragma once
// The service notice: a modal window of the notice's size (kept within the
// screen) with the notice's page (panels/NoticeInfoDlg).
#include <QString>

class QWidget;

void ShowNoticeWindow(QWidget* parent, const QString& url, int width, int height);
