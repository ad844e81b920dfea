/*
 * Builds the Privacy screen: PrivacyCell is a clickable card for one category, and PrivacyView
 * lays one cell per category out in an adaptive grid, all hidden until a background job has asked
 * privacy_panes::openCommands about every category. showPages stores those commands by category
 * index, shows the cells that have a page and names the rest in a note; open(i) runs cell i's
 * stored commands on the job runner and shows or hides the failure note from the result. Cell
 * indices, commands_ and categories() all follow the same display order.
 */
#include "ui/system/privacy_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/job_runner.h"
#include "app/kit/glass_card.h"
#include "app/kit/platform_terms.h"
#include "app/kit/stat_card_grid.h"
#include "app/kit/styled_label.h"
#include "app/kit/symbol_view.h"
#include "app/kit/text_formats.h"
#include "app/kit/vesk_palette.h"
#include "ui/system/system_screen_parts.h"

namespace morvantide::ui {
namespace {

constexpr int kSymbolSize = 18;

}  // namespace

// A button that paints nothing itself: its face is a glass card holding the category's symbol, its
// title and an outward-arrow symbol.
PrivacyCell::PrivacyCell(const privacy_panes::Category& category, QWidget* parent) : QAbstractButton(parent) {
  setObjectName(QStringLiteral("privacyCell"));
  const QString title = app::toQString(category.title);
  setText(title);
  // The title is both the button's text and its accessible name, so a screen reader names the
  // button and not its inner labels.
  setAccessibleName(title);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  setCursor(Qt::PointingHandCursor);

  auto* face = new QWidget;
  auto* line = new QHBoxLayout(face);
  line->setContentsMargins(0, 0, 0, 0);
  line->addWidget(new app::SymbolView(category.systemImage, app::VeskPalette::garnet, kSymbolSize), 0,
                  Qt::AlignVCenter);
  auto* name = new app::StyledLabel(title, app::TextStyle::body);
  name->setObjectName(QStringLiteral("privacyTitle"));
  line->addWidget(name, 1, Qt::AlignVCenter);
  line->addWidget(
      new app::SymbolView("arrow.up.forward.square", app::ThemedColor(&system_parts::tertiaryTextColour), kSymbolSize),
      0, Qt::AlignVCenter);
  auto* card = new app::GlassCard(face, this);
  auto* fill = new QVBoxLayout(this);
  fill->setContentsMargins(0, 0, 0, 0);
  fill->addWidget(card);
  // The button takes every click on its face.
  for (auto* child : findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// The size follows the layout around the card, since the card is all there is to see.
QSize PrivacyCell::sizeHint() const { return layout()->sizeHint(); }

QSize PrivacyCell::minimumSizeHint() const { return layout()->minimumSize(); }

// Left empty because the card child draws the whole face; QAbstractButton declares paintEvent pure
// virtual, so it must be overridden.
void PrivacyCell::paintEvent(QPaintEvent*) {}

PrivacyView::PrivacyView(const app::ScreenServices& services, QWidget* parent)
    : app::ToolScreenFrame(
          "hand.raised.fill", app::VeskPalette::garnet, QStringLiteral("Privacy"),
          app::toQString(app::adaptToPlatform(
              "macOS protects exactly which apps see this data and doesn't expose it to other apps \u2014 including "
              "this one. These buttons jump straight to the right System Settings pane so you can review and revoke "
              "access yourself.")),
          parent),
      services_(services) {
  setObjectName(QStringLiteral("privacy"));
  auto* grid = new QWidget;
  grid->setObjectName(QStringLiteral("privacyGrid"));
  grid_ = new app::AdaptiveGridLayout(minimumCellWidth, cellSpacing, grid);
  grid_->setContentsMargins(0, 0, 0, 0);
  const auto categories = privacy_panes::categories();
  for (std::size_t i = 0; i < categories.size(); ++i) {
    auto* cell = new PrivacyCell(categories[i]);
    // Every cell starts hidden, so none shows before the lookup has said that its page exists.
    cell->hide();
    // The index, not the commands, is captured, since the commands arrive only after the lookup.
    connect(cell, &QAbstractButton::clicked, this, [this, i] { open(i); });
    grid_->addWidget(cell);
    cells_.push_back(cell);
  }
  addContent(grid);

  const app::ThemedColor quiet(&system_parts::secondaryTextColour);
  noPages_ = system_parts::makeNote("info.circle", quiet, QString());
  noPages_->setObjectName(QStringLiteral("noSettingsPages"));
  // The note's label is found by its name so showPages can change its text later.
  noPagesText_ = noPages_->findChild<QLabel*>(QStringLiteral("noteText"));
  noPages_->hide();
  addContent(noPages_);
  openFailure_ = system_parts::makeNote("exclamationmark.triangle.fill", app::VeskPalette::amber, QString());
  openFailure_->setObjectName(QStringLiteral("openFailure"));
  openFailureText_ = openFailure_->findChild<QLabel*>(QStringLiteral("noteText"));
  openFailure_->hide();
  addContent(openFailure_);
  // Morvantide is granted nothing of its own: it reads what the user's account may read.
  auto* own = system_parts::makeNote("info.circle", quiet, app::toQString(app::kOwnAccessNote));
  own->setObjectName(QStringLiteral("ownAccessNote"));
  addContent(own);

  // Which pages are installed: a few lookups on the disk, off the window's thread.
  services_.jobs.run(
      this,
      [&session = services_.desktopSession](std::stop_token) {
        // One entry per category, in categories() order, so entry i belongs to cell i.
        std::vector<std::optional<privacy_panes::OpenCommands>> commands;
        for (const auto& category : privacy_panes::categories()) {
          commands.push_back(privacy_panes::openCommands(category, session));
        }
        return commands;
      },
      [this](std::vector<std::optional<privacy_panes::OpenCommands>> commands) { showPages(std::move(commands)); });
}

void PrivacyView::showPages(std::vector<std::optional<privacy_panes::OpenCommands>> commands) {
  commands_ = std::move(commands);
  std::vector<std::string_view> without;
  for (std::size_t category = 0; category < cells_.size(); ++category) {
    // If the vector were shorter than the cells, the extra cells would stay hidden and be named as
    // unavailable.
    const bool hasPage = category < commands_.size() && commands_[category].has_value();
    cells_[category]->setVisible(hasPage);
    // On KDE, for example, Screen Sharing, Location and Background Apps have no page and are named
    // in that order.
    if (!hasPage) without.push_back(privacy_panes::categories()[category].title);
  }
  noPagesText_->setText(app::toQString(privacy_panes::unavailableNote(without)));
  noPages_->setVisible(!without.empty());
}

void PrivacyView::open(std::size_t index) {
  // A click before the lookup has answered, or on a category without a page, does nothing.
  if (index >= commands_.size() || !commands_[index]) return;
  // What the tools said is theirs to log; the screen says in words that the page did not open.
  services_.jobs.run(
      this,
      [&runner = services_.commandRunner, commands = *commands_[index]](std::stop_token) {
        return privacy_panes::openPage(commands, runner);
      },
      [this, index](bool opened) {
        if (!opened) {
          openFailureText_->setText(
              app::toQString(privacy_panes::openFailureNote(privacy_panes::categories()[index].title)));
        }
        // A success hides the note left by an earlier failure; a failure sets the note's text
        // before it is shown.
        openFailure_->setVisible(!opened);
      });
}

int PrivacyView::columnsFor(int width) const { return grid_->columnsFor(width); }

}  // namespace morvantide::ui
