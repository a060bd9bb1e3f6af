#pragma once
// The material centre: lists and downloads frame, decoration and collage-background packs.
// For now a titled screen; its own subsystem fills it in.
#include <string>

#include "kit/ui/ViewController.h"

class sucaiCentre : public kit::ViewController {
public:
    sucaiCentre();

    void viewDidLoad() override;

    static constexpr const char* kTitle = "素材中心";
};
