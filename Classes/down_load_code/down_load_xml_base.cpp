/*
 * Runs the catalogue fetchers. `run` puts up the progress overlay and posts one long job that
 * calls the subclass's `deal` on a worker, then its `end` on the main thread, both through a
 * shared pointer to the fetcher. Each `deal` reads its catalogue over HTTP unless it already holds
 * one. Each `end` takes the overlay down and hands the result to its delegate, cast to that
 * fetcher's own delegate kind.
 */
#include "Classes/down_load_code/down_load_xml_base.h"

#include "Classes/CameraNew/model/dealImagePart.h"
#include "Classes/down_load_code/down_load_base.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/WorkerPool.h"
#include "kit/ui/View.h"

void down_load_xml_base::run() {
    alter_view = dealImagePart::showProgressView();
    // The captured pointer keeps the fetcher alive through both jobs, even if its owner lets go of
    // it in the meantime.
    auto self = shared_from_this();
    const bool started = kit::WorkerPool::shared().postLongJob([self] {
        self->deal();
        down_load_on_main([self] { self->end(); });
    });
    // When the pool refuses the job, neither deal nor end runs, so the overlay is taken down here
    // and the delegate is never told.
    if (!started) {
        kit::Log::warning("catalogue fetch dropped: no worker at shutdown");
        dealImagePart::dismissProgressionAlter(alter_view);
    }
}

std::shared_ptr<down_load_frame_xml_dic> down_load_frame_xml_dic::init_with_xml(std::optional<FrameCatalogue> dic) {
    auto fetcher = std::make_shared<down_load_frame_xml_dic>(std::move(dic));
    // given_ records whether the manager supplied a catalogue; in that case deal reads nothing.
    fetcher->given_ = fetcher->_xml_dic.has_value();
    return fetcher;
}

std::string down_load_frame_xml_dic::catalogueUrl() {
    return kit::Settings::shared().origin(kit::Settings::kMaterialScheme, kit::Settings::kMaterialHost) +
           "/ios_food_frame/frame_update.php";
}

void down_load_frame_xml_dic::deal() {
    if (given_) return;
    auto http = HttpOperator::create();
    _xml_dic = http->translate_vexa_camera_frame_check_JSON(catalogueUrl());
}

void down_load_frame_xml_dic::end() {
    dealImagePart::dismissProgressionAlter(alter_view);
    // A delegate that is gone, or is not a frame-catalogue delegate, hears nothing; the overlay is
    // still dismissed above.
    auto d = std::dynamic_pointer_cast<down_load_frame_xml_dic_delegate>(delegate());
    if (!d) return;
    // Frames pass null for the large-icon list; with no catalogue, both lists are null.
    if (_xml_dic)
        d->down_load_frame_xml_over(_xml_dic, &_xml_dic->thumb, nullptr);
    else
        d->down_load_frame_xml_over(std::nullopt, nullptr, nullptr);
}

std::shared_ptr<down_load_decorate_xml_dic> down_load_decorate_xml_dic::init_with_xml(
    std::optional<DecorateCatalogue> dic, const std::string& url) {
    // An empty catalogue address yields no fetcher, even when a catalogue is given.
    if (url.empty()) return nullptr;
    return std::make_shared<down_load_decorate_xml_dic>(std::move(dic), url);
}

void down_load_decorate_xml_dic::deal() {
    // No flag is kept here: a given catalogue skips the read simply because it is already set.
    if (_xml_dic) return;
    auto http = HttpOperator::create();
    _xml_dic = http->translate_beauty_decorate_class_not_check_JSON(_xml_str);
}

void down_load_decorate_xml_dic::end() {
    dealImagePart::dismissProgressionAlter(alter_view);
    auto d = std::dynamic_pointer_cast<down_load_decorate_xml_dic_delegate>(delegate());
    if (!d) return;
    if (_xml_dic)
        d->down_load_decorate_xml_over(_xml_dic, &_xml_dic->decorate_thumb, &_xml_dic->decorate_big_thumb);
    else
        d->down_load_decorate_xml_over(std::nullopt, nullptr, nullptr);
}

std::shared_ptr<down_load_freepuzzle_xml_dic> down_load_freepuzzle_xml_dic::init_with_xml(
    std::optional<FrameCatalogue> dic) {
    auto fetcher = std::make_shared<down_load_freepuzzle_xml_dic>(std::move(dic));
    fetcher->given_ = fetcher->_xml_dic.has_value();
    return fetcher;
}

void down_load_freepuzzle_xml_dic::deal() {
    if (given_) return;
    auto http = HttpOperator::create();
    _xml_dic = http->translate_vexa_camera_frame_check_JSON(HttpOperator::freeCollageCatalogueUrl());
}

void down_load_freepuzzle_xml_dic::end() {
    dealImagePart::dismissProgressionAlter(alter_view);
    auto d = std::dynamic_pointer_cast<down_load_freepuzzle_xml_dic_delegate>(delegate());
    if (!d) return;
    // The catalogue, present or not, is passed on as it is, always with null lists.
    d->down_load_freepuzzle_xml_over(_xml_dic, nullptr, nullptr);
}
