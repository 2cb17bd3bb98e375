// Reads an otpauth link from a picture's QR code.

/** A failure whose message is meant for the user. */
export class QrError extends Error {}

export interface DetectedBarcode {
  rawValue: string;
  format: string;
}

/** The shape of the platform's barcode detector, limited to QR codes. */
export interface QrDetector {
  detect(image: ImageBitmap): Promise<DetectedBarcode[]>;
}

interface PlatformDetectorClass {
  new (options: { formats: string[] }): QrDetector;
  getSupportedFormats?(): Promise<string[]>;
}

async function platformDetector(): Promise<QrDetector | undefined> {
  const Detector = (globalThis as { BarcodeDetector?: PlatformDetectorClass }).BarcodeDetector;
  if (typeof Detector !== "function") return undefined;
  try {
    const formats = (await Detector.getSupportedFormats?.()) ?? ["qr_code"];
    if (!formats.includes("qr_code")) return undefined;
    return new Detector({ formats: ["qr_code"] });
  } catch {
    return undefined;
  }
}

function pixelsOf(image: ImageBitmap): ImageData | undefined {
  const { width, height } = image;
  if (typeof OffscreenCanvas === "function") {
    const context = new OffscreenCanvas(width, height).getContext("2d");
    if (!context) return undefined;
    context.drawImage(image, 0, 0);
    return context.getImageData(0, 0, width, height);
  }
  if (typeof document === "undefined") return undefined;
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext("2d");
  if (!context) return undefined;
  context.drawImage(image, 0, 0);
  return context.getImageData(0, 0, width, height);
}

/** A detector over the bundled decoder, fed from a canvas; finds at most one code. */
function canvasDetector(): QrDetector | undefined {
  const canDraw = typeof OffscreenCanvas === "function" || typeof document !== "undefined";
  if (typeof createImageBitmap !== "function" || !canDraw) return undefined;
  return {
    async detect(image) {
      const pixels = pixelsOf(image);
      if (!pixels) return [];
      const { default: jsQR } = await import("jsqr");
      const found = jsQR(pixels.data, pixels.width, pixels.height, {
        inversionAttempts: "attemptBoth",
      });
      return found ? [{ rawValue: found.data, format: "qr_code" }] : [];
    },
  };
}

export async function qrDetector(): Promise<QrDetector | undefined> {
  return (await platformDetector()) ?? canvasDetector();
}

/** The trimmed otpauth text of the picture's first such QR code; throws with the message to show. */
export async function readQrOtpauth(
  file: Blob,
  detector: Promise<QrDetector | undefined> | QrDetector | undefined = qrDetector(),
): Promise<string> {
  const reader = await detector;
  if (!reader) throw new QrError("这里不能识别二维码图片，请粘贴密钥或 otpauth:// 链接");
  let image: ImageBitmap;
  try {
    image = await createImageBitmap(file);
  } catch {
    throw new QrError("这张图片打不开");
  }
  try {
    const codes = (await reader.detect(image)).filter((code) => code.format === "qr_code");
    const link = codes
      .map((code) => code.rawValue.trim())
      .find((value) => /^otpauth:/i.test(value));
    if (link !== undefined) return link;
    throw new QrError(
      codes.length > 0 ? "二维码里不是验证码，请换一张" : "没有找到二维码，请截得完整一些",
    );
  } finally {
    image.close();
  }
}
