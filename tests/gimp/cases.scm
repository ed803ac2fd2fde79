; The plug-in run headless as a script would run it, on the bundled sample: the grey photo opened
; and made RGB, the scribbles loaded as a layer above it, Colorize from Scribbles called; every
; result layer saved into OUT for the suite to compare with mirel-colorize. facts.txt gets one
; line per fact the pixels do not show (a layer's place), errors.txt the message of every refused
; call: "NAME<TAB>TEXT".

; The message of the error that thunk raises, or "no error".
(define (error-of thunk)
  (call-with-current-continuation
    (lambda (return)
      (let ((previous *error-hook*))
        (set! *error-hook*
              (lambda (message . irritants) (set! *error-hook* previous) (return message)))
        (thunk)
        (set! *error-hook* previous)
        "no error"))))

(define (write-line port . words)
  (for-each (lambda (word) (display word port)) words)
  (newline port))

(define (save layer path)
  (gimp-file-save RUN-NONINTERACTIVE (car (gimp-item-get-image layer)) layer path path))

(define (open-grey samples)
  (let ((file (string-append samples "/coffee-grey.png")))
    (car (gimp-file-load RUN-NONINTERACTIVE file file))))

; (image photo scribbles): the photo made RGB with the scribble layer above it.
(define (scribbled-photo samples)
  (let* ((image (open-grey samples))
         (photo (car (gimp-image-get-active-layer image))))
    (gimp-image-convert-rgb image)
    (let ((scribbles (car (gimp-file-load-layer RUN-NONINTERACTIVE image
                                                (string-append samples "/coffee-mask.png")))))
      (gimp-image-insert-layer image scribbles 0 -1)
      (list image photo scribbles))))

(define (colorize image photo scribbles form)
  (car (plug-in-mirel-colorize RUN-NONINTERACTIVE image photo scribbles form)))

(define (layer-names image)
  (map (lambda (layer) (car (gimp-item-get-name layer)))
       (vector->list (cadr (gimp-image-get-layers image)))))

(define (mirel-cases samples out)
  (define (file name) (string-append out "/" name))
  (define facts (open-output-file (file "facts.txt")))
  (define errors (open-output-file (file "errors.txt")))

  (let* ((scene (scribbled-photo samples))
         (image (car scene)) (photo (cadr scene)) (scribbles (caddr scene)))
    ; A selection without an earlier result: its rectangle alone, as --region.
    (gimp-image-select-ellipse image CHANNEL-OP-REPLACE 100 80 240 160)
    (let ((layer (colorize image photo scribbles 0)))
      (save layer (file "selection.png"))
      (write-line facts "selection " (car (gimp-drawable-offsets layer)) " "
                  (cadr (gimp-drawable-offsets layer))))
    ; The three forms of the whole photo.
    (gimp-selection-none image)
    (save (colorize image photo scribbles 1) (file "fast.png"))
    (save (colorize image photo scribbles 2) (file "quality.png"))
    (let ((full (colorize image photo scribbles 0)))
      (save full (file "full.png"))
      ; A selection on the earlier results, with the layers found from the active result layer
      ; as the menu command finds them: the rectangle solved again within the newest result.
      (gimp-image-set-active-layer image full)
      (gimp-image-select-rectangle image CHANNEL-OP-REPLACE 100 80 240 160)
      (let ((layer (car (plug-in-mirel-colorize RUN-WITH-LAST-VALS image full photo 0))))
        (save layer (file "seamless.png"))
        (write-line facts "seamless " (car (gimp-drawable-offsets layer)) " "
                    (cadr (gimp-drawable-offsets layer)))))
    (save photo (file "photo-after.png"))
    (save scribbles (file "scribbles-after.png"))
    (write-line facts "layers " (layer-names image))
    (gimp-image-delete image))

  ; A fast run of a photo whose size is no multiple of 4.
  (let* ((scene (scribbled-photo samples)) (image (car scene)))
    (gimp-image-crop image 598 397 0 0)
    (save (colorize image (cadr scene) (caddr scene) 1) (file "fast-598x397.png"))
    (gimp-image-delete image))

  ; Refusals.
  (let* ((image (open-grey samples)) (photo (car (gimp-image-get-active-layer image))))
    (write-line errors "grey_image\t"
                (error-of (lambda () (colorize image photo photo 0))))
    (gimp-image-convert-rgb image)
    (write-line errors "one_layer\t"
                (error-of (lambda () (plug-in-mirel-colorize RUN-WITH-LAST-VALS image photo
                                                             photo 0))))
    (write-line errors "same_layer\t"
                (error-of (lambda () (colorize image photo photo 0))))
    (let ((small (car (gimp-layer-new image 300 200 RGBA-IMAGE "Small" 100 LAYER-MODE-NORMAL))))
      (gimp-image-insert-layer image small 0 -1)
      (write-line errors "other_size\t"
                  (error-of (lambda () (colorize image photo small 0)))))
    (write-line errors "unknown_form\t"
                (error-of (lambda () (colorize image photo photo 7))))
    (gimp-image-delete image))

  (close-output-port facts)
  (close-output-port errors))
