// The update banner of the desktop build.
export { UpdateBanner } from "./UpdateBanner";
