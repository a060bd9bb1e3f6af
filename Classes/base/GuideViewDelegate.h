#pragma once
// Told when the guide closes; the argument says whether the album should open next.
class GuideViewDelegate {
public:
    virtual ~GuideViewDelegate() = default;
    virtual void hideViewControllerWithBtnClicked(bool clicked) { (void)clicked; }
};
