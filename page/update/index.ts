// The update banner of the desktop build.
export { UpdateBanner, UPDATE_CHECK_INTERVAL_MS } from "./UpdateBanner";
