import QtQuick
import MorviComic

// The required-update screen as the root gate shows it, bound to the gate's view model. The gate
// loads it by this file when an update is required, so that the screen is not compiled with the
// first frame of every start.
AppUpdateRequiredView {
    required property RootViewModel viewModel

    versionText: viewModel.updateVersionText
    hasReleaseNotes: viewModel.updateHasReleaseNotes
    releaseNotesTitle: viewModel.updateReleaseNotesTitle
    releaseNotesContent: viewModel.updateReleaseNotesContent
    canUpdate: viewModel.updateCanUpdate
    onUpdate: viewModel.openUpdate()
}
