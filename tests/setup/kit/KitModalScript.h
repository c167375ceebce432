// Scripted answers for the modal moments of a Set-Up test, in the order the test expects them: the window library's
// alerts, input dialogs, file dialogs, Illustrator open dialog and colour chooser (through the input driver's modal
// script), and the scene model's message boxes and file dialogs (through UiServices, which the script stands in for
// while it lives). Each file dialog is checked against its title and file-type row. An unscripted modal, or one of
// another kind or title than the next answer, fails by name through the input driver's failure handler (a ScriptFailure
// by default), so a test never hangs; answers still waiting when the script goes fail the test by name.
//
//     kit::KitModalScript script;
//     script.alert(1);                                                      // "Yes" of the next alert
//     script.openFile("Open Project", UiServices::kProjectFiles, path);       // the scene model's dialog
//     script.fileDialog("Open", "Brinmoor Project (*.ktp)", path);            // the window library's
//     script.illustratorDialog("Open", aiPath, {{1005, true}});               // "Open as Layers" checked
//     script.inputText("name of the view", "Close-up");
//     script.colour(255, 128, 0);
//     script.messageBox("The file could not be read.");
//     ... run the command ...
//     EXPECT_TRUE(script.leftovers().empty());
#pragma once

#include "scene/ports/UiServices.h"

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace qx::kit {

class KitModalScript : public UiServices {
public:
    KitModalScript();
    ~KitModalScript() override;
    KitModalScript(const KitModalScript&) = delete;
    KitModalScript& operator=(const KitModalScript&) = delete;

    // The next alert of the window library answers button (1, 2 or 3); textPart, when given, must occur in the
    // alert's message.
    void alert(int32_t button, const std::string& textPart = {});
    // The next input dialog (its prompt holding promptPart) gets text typed into its field and OK, or is cancelled.
    void inputText(const std::string& promptPart, const std::string& text);
    void cancelInput(const std::string& promptPart);
    // The next colour chooser picks this colour, or is cancelled.
    void colour(uint8_t red, uint8_t green, uint8_t blue);
    void cancelColour();
    // The next file dialog of the window library: its title must be title and the file-type row it opens on must
    // be row (the row's text, "Brinmoor Project (*.ktp)"); path is typed into its name field and confirmed.
    void fileDialog(const std::string& title, const std::string& row, const std::string& path);
    void cancelFileDialog(const std::string& title, const std::string& row);
    // The Illustrator open dialog: as fileDialog (without a row), and first its option check boxes, by the ids of
    // its child template (1005 layers, 1006 colours, 1007 dismantle groups, 1008 layer cycle, 1018 move to
    // centre), are clicked where their state differs from the one asked for, so the dialog's own rules apply.
    void illustratorDialog(const std::string& title, const std::string& path,
                           std::vector<std::pair<int32_t, bool>> options);

    // The next message box must show exactly text.
    void messageBox(const std::string& text);
    // The next open / save dialog must have this title and file-type row; it answers path, or is cancelled.
    void openFile(const std::string& title, int32_t fileType, const std::string& path);
    void saveFile(const std::string& title, int32_t fileType, const std::string& path);
    void cancelFile(const std::string& title, int32_t fileType);

    // The answers not used yet, by name ("alert 1", "message box \"...\"", "open dialog \"...\""), the input
    // driver's among them, each reported once (the destructor reports the rest). The input driver keeps its
    // unused answers queued until the desktop is reset.
    std::vector<std::string> leftovers();
    // The message boxes shown, in order.
    const std::vector<std::string>& shownMessages() const { return shown_; }

    void showMessageBox(const char* text) override;
    bool openDialog(int32_t fileType, const char* title, char* path) override;
    bool saveDialog(int32_t fileType, const char* title, const char* defaultName, char* path) override;

private:
    enum class Kind { MessageBox, Open, Save };
    struct Step {
        Kind kind;
        std::string text; // the message, or the dialog's title
        int32_t fileType = 0;
        bool cancel = false;
        std::string path;
        std::string name() const;
    };
    // Takes the next step when it is of that kind and text, else fails by name.
    Step take(Kind kind, const std::string& text, int32_t fileType);
    bool fileAnswer(Kind kind, int32_t fileType, const char* title, char* path);

    std::deque<Step> steps_;
    std::vector<std::string> driverNames_;
    std::vector<std::string> shown_;
};

} // namespace qx::kit
