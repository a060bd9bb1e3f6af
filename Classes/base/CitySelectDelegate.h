#pragma once
// Told by the city list after a choice when the list is not a one-off picker.
class CitySelectDelegate {
public:
    virtual ~CitySelectDelegate() = default;
    virtual void didSelectCity() {}
};
