#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointF>
#include <QString>

#include <memory>

class QWidget;

namespace morvantide::ui {

// The chart of a folder's size history: the area under the measurements drawn straight from
// point to point down to zero, a smoothed line through them, dates below and gigabytes to the
// left. It is drawn by the toolkit's chart library, which lives in a module of the program's own
// (morvantide-charts) opened the first time a chart is shown: the library and the OpenGL libraries
// it brings are loaded by no start that shows no trend. GUI thread only.
class TrendChart {
 public:
  // What the chart shows, as TrendCurve plots it: x the date in milliseconds since 1970, y the
  // size in gigabytes, oldest first, at least two points.
  struct Points {
    QList<QPointF> measured;
    // The line through the measurements, from the first to the last.
    QList<QPointF> smoothed;
  };
  // How it is drawn; given again whenever the palette changes.
  struct Look {
    QFont labels;
    QFont titles;
    QColor text;
    QColor grid;
    QColor axisLine;
    QColor line;
    QColor fill;
  };

  virtual ~TrendChart() = default;
  // The chart's widget, for the caller to place and own; it outlives this object.
  virtual QWidget* widget() = 0;
  virtual void setLook(const Look& look) = 0;
};

// The module's one entry point: a new chart of `points`, drawn as `look` says.
using MakeTrendChart = TrendChart* (*)(const TrendChart::Points& points, const TrendChart::Look& look);
inline constexpr const char* kMakeTrendChartSymbol = "morvantideMakeTrendChart";

// The entry point of the module beside the program or in the build (app/program_module.h); none,
// with a line on the standard error, when it cannot be opened.
MakeTrendChart openTrendChartModule();
// The same from the module in `moduleFolder` alone.
MakeTrendChart openTrendChartModuleFrom(const QString& moduleFolder);

}  // namespace morvantide::ui
