// The window of the tip of the day (its model is appsvc/TipOfTheDay.h).
#pragma once

class QWidget;

// Shows the tip of the day modally over the parent.
void ShowTipOfTheDay(QWidget* parent);
